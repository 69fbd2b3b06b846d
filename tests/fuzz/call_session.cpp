/*
 * Turns a stream of fuzz bytes into operations on a pool of objects and checks the process after
 * each one. A listing of classes, methods and properties is built once, and bytes pick from it by
 * index. The step method chooses an operation, whose handler draws its operands, writes a trace
 * line, acts and hands a result, if there is one, to the pool; then the validators run. The order
 * in which handlers read bytes is a format that the text encoder also writes, so the two have to
 * change together.
 */
#include "call_session.hpp"

#include "validators.hpp"

#include "kit/call.hpp"
#include "kit/clock.hpp"
#include "kit/fake.hpp"
#include "kit/host.hpp"
#include "kit/hostile.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/object.hpp>

#include <set>

namespace fuzz {

using namespace godot;

namespace {

// Engine classes a script makes to hand to the library. "Texture2D" is a 32 x 32 texture with a server RID;
// "Fake" is a script-like object with a script attached.
const char *const ENGINE_HELPERS[] = {
    "Object", "Node2D", "Texture2D", "AtlasTexture", "RandomNumberGenerator", "Script", "Fake"};

Variant make_helper_or_class(const std::string &p_name) {
    if (p_name == "Texture2D") return standin::make_texture(32, 32);
    if (p_name == "Fake") {
        Ref<kit::Fake> made = kit::fake();
        made->attach_script();
        return made;
    }
    return kit::make(p_name);
}

// Manual reference counting: a script that calls these breaks the engine's own bookkeeping, whatever the
// library does, so a program never calls them.
bool counts_references(const std::string &p_method) {
    return p_method == "reference" || p_method == "unreference" || p_method == "init_ref";
}

// A class's methods and properties, its own first, then those of its bases up to Object.
void collect(const std::string &p_class, const std::map<std::string, std::string> &p_parents,
             Listing &r_listing) {
    std::vector<kit::MethodRow> &methods = r_listing.methods[p_class];
    std::vector<kit::PropertyRow> &properties = r_listing.properties[p_class];
    // The walk ends at a class whose parent is empty or that has no entry in p_parents. A method
    // redefined lower down appears twice, the derived class's row first.
    for (std::string cls = p_class; !cls.empty();) {
        for (const kit::MethodRow &method : kit::methods_of(cls)) {
            if (!kit::reaches_outside(cls, method.name) && !counts_references(method.name))
                methods.push_back(method);
        }
        for (const kit::PropertyRow &property : kit::properties_of(cls)) properties.push_back(property);
        const auto parent = p_parents.find(cls);
        cls = parent == p_parents.end() ? std::string() : parent->second;
    }
}

Listing make_listing() {
    kit::library();
    kit::fake(); // registers the script-like class
    Listing out;
    std::map<std::string, std::string> parents;
    for (const kit::ClassRow &row : kit::all_classes()) parents[row.name] = row.parent;
    // The set drops repeated names and sorts them, so a word's index doesn't depend on
    // registration order. Names that collect() filters out still go in, since a word is just text.
    std::set<std::string> words;
    for (const kit::ClassRow &row : kit::classes()) {
        if (!row.is_abstract) out.makeable.push_back(row.name);
        collect(row.name, parents, out);
        for (const kit::MethodRow &method : kit::methods_of(row.name)) {
            words.insert(method.name);
            if (method.is_static && !kit::reaches_outside(row.name, method.name))
                out.statics.push_back({row.name, method});
        }
        for (const kit::PropertyRow &property : kit::properties_of(row.name)) words.insert(property.name);
    }
    for (const char *helper : ENGINE_HELPERS) {
        if (!kit::class_exists(helper)) continue;
        out.makeable.push_back(helper);
        collect(helper, parents, out);
    }
    for (const std::string &word : words) out.words.push_back(String(word.c_str()));
    return out;
}

std::string describe(const std::vector<Variant> &p_values) {
    std::string out;
    for (const Variant &value : p_values) {
        std::string text;
        // A trace line stays one line: line breaks inside a value's text are written escaped.
        for (char c : std::string(value.stringify().utf8().get_data())) {
            if (c == '\n') {
                text += "\\n";
            } else if (c == '\r') {
                text += "\\r";
            } else {
                text += c;
            }
        }
        // The limit counts bytes after escaping: a text of 60 bytes becomes its first 45 and three
        // dots, 48 in all.
        if (text.size() > 48) text = text.substr(0, 45) + "...";
        out += (out.empty() ? "" : ", ") + text;
    }
    return out;
}

} // namespace

const Listing &listing() {
    static const Listing the_listing = make_listing();
    return the_listing;
}

// Reading the listing in the initialiser starts the library before the body makes anything. The
// three objects take indexes 0, 1 and 2. Slots are emptied but not removed while a program runs,
// so a choice among the pool's objects has at least three options.
CallSession::CallSession(FILE *p_trace) : pool_(listing().words), trace_(p_trace) {
    add_object(kit::make("Object"), true);
    add_object(kit::make("Node2D"), true);
    add_object(make_helper_or_class("Texture2D"), false);
}

void CallSession::finish() {
    if (finished_) return;
    finished_ = true;
    // Later objects go first; the test runs before the decrement, so the index stops at 0 without
    // wrapping. An owned object may already have been freed by a call the program made, hence the
    // check that it is still there.
    for (size_t i = pool_.objects.size(); i-- > 0;) {
        if (owned_plain_[i] && pool_.objects[i].get_validated_object()) kit::free(pool_.objects[i]);
    }
    pool_.objects.clear();
    pool_.returns.clear();
    owned_plain_.clear();
    reset_process_state();
    if (failure_.empty()) {
        if (const char *bad = failing_validator({}))
            failure_ = std::string("validator '") + bad + "' after the end";
    }
}

namespace {

// The listing's entry for the class of a pool object; empty for a freed, dropped or unlisted one.
template <typename Row>
const std::vector<Row> &listed_for(const ValuePool &p_pool, size_t p_object,
                                   const std::map<std::string, std::vector<Row>> &p_listed) {
    static const std::vector<Row> none;
    Object *obj =
        p_object < p_pool.objects.size() ? p_pool.objects[p_object].get_validated_object() : nullptr;
    if (!obj) return none;
    const auto found = p_listed.find(obj->get_class().utf8().get_data());
    return found == p_listed.end() ? none : found->second;
}

} // namespace

const std::vector<kit::MethodRow> &CallSession::methods_of_object(size_t p_object) const {
    return listed_for(pool_, p_object, listing().methods);
}

const std::vector<kit::PropertyRow> &CallSession::properties_of_object(size_t p_object) const {
    return listed_for(pool_, p_object, listing().properties);
}

bool CallSession::step(ByteSource &p_in) {
    if (!failure_.empty() || finished_ || ops_ >= MAX_OPS) return false;
    line_.clear();
    // One byte modulo 8: 11 gives 3, OP_MAKE, while 10 gives 2, which has no case of its own and
    // falls to the default, a call.
    switch (p_in.below(OP_COUNT)) {
    case OP_MAKE:
        make(p_in);
        break;
    case OP_STATIC:
        call_static(p_in);
        break;
    case OP_DROP:
        drop(p_in);
        break;
    case OP_FRAME: {
        const uint64_t frames = 1 + p_in.byte() % 4;
        line_ = "frame " + std::to_string(frames);
        flush_trace();
        kit::advance_process_frames(frames);
        break;
    }
    case OP_PROPERTY:
        property(p_in);
        break;
    default:
        call(p_in);
        break;
    }
    // Counted before validating, so a failure text numbers operations from 1. The 48th operation
    // runs in full and then returns false.
    ops_++;
    validate();
    return failure_.empty() && ops_ < MAX_OPS;
}

void CallSession::add_object(const Variant &p_object, bool p_owned_plain) {
    pool_.objects.push_back(p_object);
    owned_plain_.push_back(p_owned_plain);
}

std::vector<Variant> CallSession::arguments(ByteSource &p_in, const kit::MethodRow &p_method,
                                            const Variant &p_self) {
    // A byte of 0xF3 passes 3 arguments and 0xF0 none; 0x05 passes as many as the method declares.
    // Arguments past the declared ones are drawn with NIL as their type.
    const uint8_t count_byte = p_in.byte();
    const size_t count = count_byte >= EXPLICIT_ARGC ? size_t(count_byte & 0x0F) : p_method.arg_types.size();
    if (count_byte >= EXPLICIT_ARGC) line_ += " argc:" + std::to_string(count);
    std::vector<Variant> args;
    for (size_t i = 0; i < count; i++) {
        const Variant::Type declared = i < p_method.arg_types.size() ? p_method.arg_types[i] : Variant::NIL;
        // The bytes an argument consumed become its x: token, so replaying the line gives the same
        // bytes whatever kind of value they chose. This happens without a trace too, because
        // validate() puts line_ in the failure text.
        const size_t from = p_in.position();
        args.push_back(pool_.argument(p_in, declared, p_self));
        line_ += " x:" + p_in.hex(from, p_in.position());
    }
    if (trace_ && !args.empty()) line_ += "  # " + describe(args);
    return args;
}

void CallSession::call(ByteSource &p_in) {
    const size_t target = p_in.below(pool_.objects.size());
    const std::vector<kit::MethodRow> &methods = methods_of_object(target);
    // With no methods this reads no byte, so an operation on a freed object ends after its target.
    const size_t index = p_in.below(methods.size());
    if (methods.empty()) {
        line_ = "call " + std::to_string(target) + "  # no methods: freed, dropped or none bound";
        flush_trace();
        return;
    }
    const kit::MethodRow &method = methods[index];
    line_ = "call " + std::to_string(target) + " " + method.name;
    const Variant self = pool_.objects[target];
    const std::vector<Variant> args = arguments(p_in, method, self);
    // Written and flushed first, so that if the call crashes the process the trace ends with the
    // operation responsible.
    flush_trace();
    finish_call(kit::try_callv(self, method.name, args));
}

void CallSession::call_static(ByteSource &p_in) {
    const std::vector<Listing::StaticMethod> &statics = listing().statics;
    if (statics.empty()) return;
    const Listing::StaticMethod &entry = statics[p_in.below(statics.size())];
    line_ = "static " + entry.class_name + " " + entry.method.name;
    const std::vector<Variant> args = arguments(p_in, entry.method, Variant());
    flush_trace();
    finish_call(kit::try_call_staticv(entry.class_name, entry.method.name, args));
}

void CallSession::make(ByteSource &p_in) {
    const std::vector<std::string> &makeable = listing().makeable;
    const std::string &name = makeable[p_in.below(makeable.size())];
    line_ = "make " + name;
    flush_trace();
    if (pool_.objects.size() >= MAX_OBJECTS) return;
    const Variant made = make_helper_or_class(name);
    Object *obj = made.get_validated_object();
    // A plain object has no reference count to end its life, so the session has to free it. A make
    // that gives no object still takes a slot, unowned.
    add_object(made, obj && !obj->_standin_is_ref_counted());
}

void CallSession::drop(ByteSource &p_in) {
    const size_t target = p_in.below(pool_.objects.size());
    line_ = "drop " + std::to_string(target);
    flush_trace();
    Object *obj = pool_.objects[target].get_validated_object();
    if (!obj) return;
    if (obj->_standin_is_ref_counted()) {
        pool_.objects[target] = Variant();
    } else if (owned_plain_[target]) {
        // The freed object stays in the pool: later calls pass it on as a freed instance.
        kit::free(pool_.objects[target]);
        // The session no longer owns anything in this slot. A plain object that came back from a
        // call was added as unowned, so drop leaves it alone.
        owned_plain_[target] = false;
    }
}

void CallSession::property(ByteSource &p_in) {
    const size_t target = p_in.below(pool_.objects.size());
    // The lowest bit decides: 3 writes, 4 reads. This byte comes before the property index, and is
    // read even when there are no properties.
    const bool write = (p_in.byte() & 1) != 0;
    const std::vector<kit::PropertyRow> &properties = properties_of_object(target);
    const size_t index = p_in.below(properties.size());
    if (properties.empty()) {
        line_ = (write ? "set " : "get ") + std::to_string(target) + "  # no properties";
        flush_trace();
        return;
    }
    const kit::PropertyRow &row = properties[index];
    const Variant self = pool_.objects[target];
    line_ = (write ? "set " : "get ") + std::to_string(target) + " " + row.name;
    if (!write) {
        flush_trace();
        // A read is wrapped as a call's result so that an object it gives joins the pool like one
        // returned by a method.
        kit::CallResult read;
        read.value = kit::get(self, row.name);
        finish_call(read);
        return;
    }
    const size_t from = p_in.position();
    const Variant value = pool_.argument(p_in, row.type, self);
    line_ += " x:" + p_in.hex(from, p_in.position());
    if (trace_) line_ += "  # " + describe({value});
    flush_trace();
    kit::set(self, row.name, value);
}

void CallSession::finish_call(const kit::CallResult &p_result) {
    if (trace_ && !p_result.ok()) std::fprintf(trace_, "  # refused: %s\n", p_result.message.c_str());
    pool_.keep_return(p_result.value);
    Object *obj = p_result.value.get_validated_object();
    if (!obj || pool_.objects.size() >= MAX_OBJECTS) return;
    // An object already in the pool isn't added again, so a getter that keeps returning the same
    // one doesn't use up slots. A new one is added as unowned, because this session didn't make
    // it.
    for (const Variant &known : pool_.objects) {
        if (known.get_validated_object() == obj) return;
    }
    add_object(p_result.value, false);
}

void CallSession::flush_trace() {
    if (!trace_) return;
    std::fputs((line_ + "\n").c_str(), trace_);
    std::fflush(trace_);
}

void CallSession::validate() {
    std::vector<Variant> seen = pool_.objects;
    seen.insert(seen.end(), pool_.returns.begin(), pool_.returns.end());
    if (const char *bad = failing_validator(seen)) {
        failure_ = std::string("validator '") + bad + "' failed after operation " + std::to_string(ops_) +
                   ": " + line_;
    }
}

std::string run_program(const uint8_t *p_data, size_t p_size, FILE *p_trace) {
    CallSession session(p_trace);
    ByteSource in(p_data, p_size);
    // Input is tested between operations: one started on the last byte finishes on zeros. An empty
    // input runs nothing but finish() with its validation.
    while (!in.exhausted() && session.step(in)) {}
    session.finish();
    return session.failure();
}

} // namespace fuzz
