/*
 * Translates fuzz programs between a text of one operation per line and the bytes a session reads.
 * Assembling runs a real session alongside: a line is encoded against that session's current pool
 * and the listing, then executed, so the next line can name an object that this one made. The
 * encoders report failure by an error text or false and may leave bytes behind in their output,
 * which the caller then has to discard. The reverse direction runs the bytes with a trace and
 * keeps the part of it that can be assembled again.
 */
#include "program_text.hpp"

#include "call_session.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace fuzz {

using namespace godot;

namespace {

using Bytes = std::vector<uint8_t>;

// As ByteSource::below reads a choice: nothing among no options, two bytes among more than 256.
void put_choice(Bytes &r_out, size_t p_index, size_t p_count) {
    // Index 300 of 400 becomes 0x2C 0x01, which reads back as 44 + 256 = 300. The count has to be
    // the one the reader passes to below(), since it alone decides the width.
    if (p_count == 0) return;
    r_out.push_back(uint8_t(p_index & 0xFF));
    if (p_count > 256) r_out.push_back(uint8_t(p_index >> 8));
}

void put_u64(Bytes &r_out, uint64_t p_bits) {
    for (int i = 0; i < 8; i++) r_out.push_back(uint8_t(p_bits >> (8 * i)));
}

void put_real(Bytes &r_out, double p_value) {
    uint64_t bits;
    // The bits are copied rather than the number converted, so negative zero, infinities and NaNs
    // can be carried too.
    std::memcpy(&bits, &p_value, sizeof bits);
    r_out.push_back(NUMBER_RAW);
    put_u64(r_out, bits);
}

void put_typed(Bytes &r_out, Variant::Type p_type) {
    r_out.push_back(ARG_TYPED);
    r_out.push_back(uint8_t(built_type_index(p_type)));
}

bool parse_hex(const std::string &p_text, Bytes &r_out) {
    if (p_text.size() % 2 != 0) return false;
    for (size_t i = 0; i < p_text.size(); i += 2) {
        char *end = nullptr;
        const std::string pair = p_text.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0') return false;
        r_out.push_back(uint8_t(value));
    }
    return true;
}

bool parse_reals(const std::string &p_text, size_t p_count, Bytes &r_out) {
    std::stringstream in(p_text);
    std::string part;
    size_t n = 0;
    while (std::getline(in, part, ',')) {
        char *end = nullptr;
        const double value = std::strtod(part.c_str(), &end);
        // An empty part, as in 1,,2, is refused, and so is a number with something after it. Two
        // good parts add 18 bytes: NUMBER_RAW and eight bytes of bits for each.
        if (part.empty() || *end != '\0') return false;
        put_real(r_out, value);
        n++;
    }
    return n == p_count;
}

bool parse_index(const std::string &p_text, size_t &r_value) {
    char *end = nullptr;
    const unsigned long value = std::strtoul(p_text.c_str(), &end, 10);
    // The conversion has to use the whole text: 12a is refused, and r_value keeps its old value.
    if (p_text.empty() || *end != '\0') return false;
    r_value = size_t(value);
    return true;
}

bool encode_argument(const CallSession &p_session, const std::string &p_token, Bytes &r_out) {
    // Split at the first colon, so s:a:b carries the text a:b. Without a colon the kind is the
    // whole token and the value is empty.
    const size_t colon = p_token.find(':');
    const std::string kind = p_token.substr(0, colon);
    const std::string value = colon == std::string::npos ? std::string() : p_token.substr(colon + 1);
    size_t index = 0;
    if (p_token == "nil") {
        r_out.push_back(ARG_NIL);
    } else if (kind == "x") {
        return parse_hex(value, r_out);
    } else if (kind == "h" || kind == "o" || kind == "r") {
        if (!parse_index(value, index) || index > 255) return false;
        r_out.push_back(kind == "h" ? ARG_HOSTILE : kind == "o" ? ARG_OBJECT : ARG_RETURN);
        r_out.push_back(uint8_t(index));
    } else if (kind == "slot") {
        if (!parse_index(value, index) || index > 63) return false;
        r_out.push_back(ARG_HANDLE);
        // The index sits above the two lowest bits of the byte, so 63 is the largest that fits: 63
        // << 2 is 252.
        r_out.push_back(uint8_t((index << 2) | HANDLE_LIVE));
    } else if (kind == "i") {
        char *end = nullptr;
        const long long number = std::strtoll(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0') return false;
        put_typed(r_out, Variant::INT);
        r_out.push_back(NUMBER_RAW);
        put_u64(r_out, uint64_t(number));
    } else if (kind == "f") {
        put_typed(r_out, Variant::FLOAT);
        return parse_reals(value, 1, r_out);
    } else if (kind == "b") {
        put_typed(r_out, Variant::BOOL);
        r_out.push_back(value == "1" ? 1 : 0);
    } else if (kind == "s") {
        // The length takes one byte in front of the text. Lines are cut at # and split at white
        // space, so text with either has to be written as an x: argument.
        if (value.size() > size_t(ValueBounds().max_text)) return false;
        put_typed(r_out, Variant::STRING);
        r_out.push_back(TEXT_RAW);
        r_out.push_back(uint8_t(value.size()));
        r_out.insert(r_out.end(), value.begin(), value.end());
    } else if (kind == "word") {
        const std::vector<String> &words = p_session.pool().words;
        size_t found = words.size();
        for (size_t i = 0; i < words.size() && found == words.size(); i++) {
            if (words[i] == String(value.c_str())) found = i;
        }
        if (found == words.size()) return false;
        put_typed(r_out, Variant::STRING);
        r_out.push_back(TEXT_WORD);
        put_choice(r_out, found, words.size());
    } else if (kind == "ci" || kind == "tex") {
        // The canvas-item RID of a pool object, or its texture RID.
        if (!parse_index(value, index) || index > 255) return false;
        put_typed(r_out, Variant::RID);
        r_out.push_back(uint8_t(index));
        r_out.push_back(kind == "ci" ? 1 : 2);
    } else if (kind == "v") {
        put_typed(r_out, Variant::VECTOR2);
        return parse_reals(value, 2, r_out);
    } else if (kind == "c") {
        put_typed(r_out, Variant::COLOR);
        return parse_reals(value, 4, r_out);
    } else if (kind == "rect") {
        put_typed(r_out, Variant::RECT2);
        return parse_reals(value, 4, r_out);
    } else {
        return false;
    }
    return true;
}

// The argument count and the arguments from token p_first on. Without an argc token, as many arguments
// as are written are passed: the method's defaults fill in the rest.
std::string encode_arguments(const CallSession &p_session, const std::vector<std::string> &p_tokens,
                             size_t p_first, const kit::MethodRow &p_method, Bytes &r_out) {
    size_t first = p_first;
    if (first < p_tokens.size() && p_tokens[first].rfind("argc:", 0) == 0) {
        size_t count = 0;
        // argc:3 becomes 0xF3. The number isn't compared with the arguments written: missing ones
        // at the end read as zeros, and surplus ones leave bytes unread, which assemble() reports.
        if (!parse_index(p_tokens[first].substr(5), count) || count > 15) return "bad argc";
        r_out.push_back(uint8_t(EXPLICIT_ARGC | count));
        first++;
    } else {
        // A full argument list needs no count, so methods of more than 15 arguments can be written out.
        const size_t count = p_tokens.size() - first;
        const bool full = count == p_method.arg_types.size();
        if (!full && count > 15) return "more than 15 arguments";
        // A count byte of 0 is below EXPLICIT_ARGC, so the session takes the declared number. Two
        // arguments written for a method of four give 0xF2.
        r_out.push_back(full ? 0 : uint8_t(EXPLICIT_ARGC | count));
    }
    for (size_t i = first; i < p_tokens.size(); i++) {
        if (!encode_argument(p_session, p_tokens[i], r_out)) return "bad argument '" + p_tokens[i] + "'";
    }
    return std::string();
}

// The pool object an operation names; false when there is none of that index yet.
bool encode_object(const CallSession &p_session, const std::vector<std::string> &p_tokens, size_t &r_object,
                   Bytes &r_out) {
    if (p_tokens.size() < 2 || !parse_index(p_tokens[1], r_object)) return false;
    // Without this check the session's modulo would turn a wrong index into some other object. The
    // pool holds at most 32 objects, so one byte is enough for the choice.
    if (r_object >= p_session.pool().objects.size()) return false;
    r_out.push_back(uint8_t(r_object));
    return true;
}

std::string encode_line(const CallSession &p_session, const std::vector<std::string> &p_tokens,
                        Bytes &r_out) {
    const std::string &op = p_tokens[0];
    const Listing &list = listing();
    size_t object = 0;
    if (op == "make") {
        if (p_tokens.size() != 2) return "make takes a class";
        for (size_t i = 0; i < list.makeable.size(); i++) {
            if (list.makeable[i] != p_tokens[1]) continue;
            r_out.push_back(OP_MAKE);
            put_choice(r_out, i, list.makeable.size());
            return std::string();
        }
        return "no class '" + p_tokens[1] + "' to make";
    }
    if (op == "static") {
        if (p_tokens.size() < 3) return "static takes a class and a method";
        for (size_t i = 0; i < list.statics.size(); i++) {
            if (list.statics[i].class_name != p_tokens[1] || list.statics[i].method.name != p_tokens[2])
                continue;
            r_out.push_back(OP_STATIC);
            put_choice(r_out, i, list.statics.size());
            return encode_arguments(p_session, p_tokens, 3, list.statics[i].method, r_out);
        }
        return "no static method " + p_tokens[1] + "." + p_tokens[2];
    }
    if (op == "frame") {
        size_t frames = 0;
        if (p_tokens.size() != 2 || !parse_index(p_tokens[1], frames) || frames < 1 || frames > 4)
            return "frame takes 1 to 4";
        r_out.push_back(OP_FRAME);
        // The session adds 1 to the byte modulo 4, so frame 3 is written as 2.
        r_out.push_back(uint8_t(frames - 1));
        return std::string();
    }
    if (op == "drop") {
        r_out.push_back(OP_DROP);
        return encode_object(p_session, p_tokens, object, r_out) ? std::string() : "no such object";
    }
    if (op == "call") {
        r_out.push_back(OP_CALL);
        if (!encode_object(p_session, p_tokens, object, r_out)) return "no such object";
        const std::vector<kit::MethodRow> &methods = p_session.methods_of_object(object);
        if (p_tokens.size() == 2) {
            // A call on an object without methods (freed or dropped) only names the object.
            if (!methods.empty()) return "call takes a method";
            put_choice(r_out, 0, 0);
            return std::string();
        }
        // A class's own methods come before those of its bases, so the first match for a redefined
        // name is the derived class's.
        for (size_t i = 0; i < methods.size(); i++) {
            if (methods[i].name != p_tokens[2]) continue;
            put_choice(r_out, i, methods.size());
            return encode_arguments(p_session, p_tokens, 3, methods[i], r_out);
        }
        return "object " + p_tokens[1] + " has no method '" + p_tokens[2] + "'";
    }
    if (op == "get" || op == "set") {
        r_out.push_back(OP_PROPERTY);
        if (!encode_object(p_session, p_tokens, object, r_out)) return "no such object";
        // The write flag goes between the object and the property, the order in which
        // CallSession::property() reads them.
        r_out.push_back(op == "set" ? 1 : 0);
        const std::vector<kit::PropertyRow> &properties = p_session.properties_of_object(object);
        if (p_tokens.size() == 2) {
            if (!properties.empty()) return op + " takes a property";
            put_choice(r_out, 0, 0);
            return std::string();
        }
        for (size_t i = 0; i < properties.size(); i++) {
            if (properties[i].name != p_tokens[2]) continue;
            put_choice(r_out, i, properties.size());
            if (op == "get") return p_tokens.size() == 3 ? std::string() : "get takes no value";
            if (p_tokens.size() != 4) return "set takes one value";
            return encode_argument(p_session, p_tokens[3], r_out) ? std::string()
                                                                  : "bad argument '" + p_tokens[3] + "'";
        }
        return "object " + p_tokens[1] + " has no property '" + p_tokens[2] + "'";
    }
    return "unknown operation '" + op + "'";
}

std::vector<std::string> tokens_of(const std::string &p_line) {
    std::vector<std::string> tokens;
    // Everything from the first # is a comment, and a line with nothing else gives no tokens.
    // Without a #, find() returns npos and substr() takes the whole line.
    std::stringstream in(p_line.substr(0, p_line.find('#')));
    for (std::string token; in >> token;) tokens.push_back(token);
    return tokens;
}

} // namespace

Assembled assemble(const std::string &p_text) {
    Assembled out;
    CallSession session;
    std::stringstream in(p_text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        number++;
        const std::vector<std::string> tokens = tokens_of(line);
        if (tokens.empty()) continue;
        const auto fail = [&](const std::string &p_why) {
            out.error = "line " + std::to_string(number) + ": " + p_why;
        };
        // A session at its limit reads nothing, so without this test the line would be reported as
        // a mismatch of byte counts.
        if (session.ops() >= CallSession::MAX_OPS) {
            fail("more than " + std::to_string(CallSession::MAX_OPS) + " operations");
            return out;
        }
        Bytes op;
        const std::string error = encode_line(session, tokens, op);
        if (!error.empty()) {
            fail(error);
            return out;
        }
        ByteSource source(op.data(), op.size());
        // The operation really runs, so its effects on the pool are there when the next line is
        // encoded. The return value isn't needed: the limit is tested above and a failure below.
        session.step(source);
        // Every byte written must be a byte the operation reads, or the program would drift. Bytes read past
        // the end were zeros, and are written as such, so a short x: argument reads as it did here.
        if (source.position() < op.size()) {
            fail("encoded " + std::to_string(op.size()) + " bytes, read " +
                 std::to_string(source.position()));
            return out;
        }
        // If 4 bytes were encoded and 12 read, 8 zeros are added. Without them the next line's
        // bytes would be taken as the rest of this operation.
        op.resize(source.position(), 0);
        out.bytes.insert(out.bytes.end(), op.begin(), op.end());
        // A failed validator ends the program, so the lines after it are left out of the bytes. It
        // is reported in out.failure, not as an error in the text.
        if (!session.failure().empty()) break;
    }
    // Has to come before failure() is read, since the validation at the end can add one.
    session.finish();
    out.failure = session.failure();
    return out;
}

std::string trace_of(const std::vector<uint8_t> &p_bytes) {
    char *text = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&text, &size);
    run_program(p_bytes.data(), p_bytes.size(), stream);
    // Closing the stream completes the buffer and settles text and size, so neither is read before
    // this. The buffer then belongs to this function, which frees it once the text is copied.
    std::fclose(stream);
    std::string out;
    std::stringstream in(std::string(text, size));
    std::free(text);
    for (std::string line; std::getline(in, line);) {
        // A refusal line begins with the marker, so it turns into an empty line, which assemble()
        // skips. A line without the marker is kept whole, because find() gives npos.
        const size_t comment = line.find("  #");
        out += line.substr(0, comment) + "\n";
    }
    return out;
}

} // namespace fuzz
