/*
 * Turns one line of script text into a Statement tree without evaluating anything. parse_line()
 * first runs the Lexer over the whole line, which closes its token list with an END token, then
 * hands the list to the Parser. That is a recursive-descent parser: expression() handles the minus
 * sign and whatever follows a value, primary() handles the value itself, and the two call each
 * other for nested parts. Failure travels up as false or a null ExprPtr, with the message left in
 * the caller's error string.
 */
#include "kit/script/syntax.hpp"

#include "kit/script/values.hpp"

#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace kit::script {
namespace {

// Only the fields that fit the kind are filled in; the others keep their defaults. A
// default-constructed Token is an END token, which tokenize() relies on for its last entry.
struct Token {
    enum Kind { END, IDENT, INT, FLOAT, STRING, STRING_NAME, PUNCT };
    Kind kind = END;
    std::string text; // identifier, decoded string or the punctuation character
    int64_t int_value = 0;
    double float_value = 0.0;
};

// Splits the code point into six-bit groups behind a lead byte that marks the length. U+20AC takes
// three bytes: 0x20AC >> 12 is 2 and gives E2, the middle six bits are 2 and give 82, the low six
// are 2C and give AC.
void append_utf8(std::string &r_out, uint32_t p_code) {
    if (p_code < 0x80) {
        r_out += char(p_code);
    } else if (p_code < 0x800) {
        r_out += char(0xC0 | (p_code >> 6));
        r_out += char(0x80 | (p_code & 0x3F));
    } else if (p_code < 0x10000) {
        r_out += char(0xE0 | (p_code >> 12));
        r_out += char(0x80 | ((p_code >> 6) & 0x3F));
        r_out += char(0x80 | (p_code & 0x3F));
    } else {
        r_out += char(0xF0 | (p_code >> 18));
        r_out += char(0x80 | ((p_code >> 12) & 0x3F));
        r_out += char(0x80 | ((p_code >> 6) & 0x3F));
        r_out += char(0x80 | (p_code & 0x3F));
    }
}

// Keeps a reference to the text, not a copy, so the string must outlive the Lexer. pos_ is never
// rewound to the start, so an instance serves a single pass.
class Lexer {
public:
    explicit Lexer(const std::string &p_text) : text_(p_text) {}

    bool tokenize(std::vector<Token> &r_tokens, std::string &r_error) {
        while (true) {
            skip_space();
            // A '#' starts a comment only here, between tokens. Inside quotes string() has already
            // consumed it as text.
            if (pos_ >= text_.size() || text_[pos_] == '#') break;
            Token token;
            if (!next(token, r_error)) return false;
            r_tokens.push_back(std::move(token));
        }
        // Parser::peek() indexes without a bounds check and relies on this END token. It also
        // makes a blank or comment-only line come out as exactly one token.
        r_tokens.push_back(Token());
        return true;
    }

private:
    const std::string &text_;
    size_t pos_ = 0;

    void skip_space() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r'))
            ++pos_;
    }

    static bool is_ident_start(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // Needs pos_ inside the text, which tokenize() checks beforehand. The first character picks
    // the scanner, and each successful path moves pos_ forward, so the loop in tokenize() comes to
    // an end.
    bool next(Token &r_token, std::string &r_error) {
        char c = text_[pos_];
        if (is_ident_start(c)) {
            size_t start = pos_;
            while (pos_ < text_.size() && (is_ident_start(text_[pos_]) || is_digit(text_[pos_]))) ++pos_;
            r_token.kind = Token::IDENT;
            r_token.text = text_.substr(start, pos_ - start);
            return true;
        }
        // Looking one character ahead tells .5, a number, from the dot in a.b, which is
        // punctuation.
        if (is_digit(c) || (c == '.' && pos_ + 1 < text_.size() && is_digit(text_[pos_ + 1]))) {
            return number(r_token, r_error);
        }
        if (c == '"') return string(r_token, r_error);
        // Steps onto the quote because string() begins by skipping one, then relabels the finished
        // token. An '&' without a quote drops through to the unexpected-character error.
        if (c == '&' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
            ++pos_;
            if (!string(r_token, r_error)) return false;
            r_token.kind = Token::STRING_NAME;
            return true;
        }
        // The minus is a token of its own, so numbers are scanned unsigned and
        // Parser::expression() applies the sign.
        static const std::string punctuation = "()[]{},:.=-";
        if (punctuation.find(c) != std::string::npos) {
            r_token.kind = Token::PUNCT;
            r_token.text = std::string(1, c);
            ++pos_;
            return true;
        }
        r_error = std::string("Unexpected character '") + c + "'.";
        return false;
    }

    bool number(Token &r_token, std::string &r_error) {
        size_t start = pos_;
        if (text_.compare(pos_, 2, "0x") == 0 || text_.compare(pos_, 2, "0X") == 0) {
            pos_ += 2;
            size_t digits = pos_;
            while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
            // A bare 0x has no digits, and strtoull would quietly turn it into 0.
            if (pos_ == digits) {
                r_error = "Malformed hexadecimal number.";
                return false;
            }
            // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE
            // would otherwise reject a good number.
            errno = 0;
            unsigned long long value = std::strtoull(text_.c_str() + digits, nullptr, 16);
            if (errno == ERANGE || value > uint64_t(INT64_MAX)) {
                r_error = "Integer out of range.";
                return false;
            }
            r_token.kind = Token::INT;
            r_token.int_value = int64_t(value);
            return true;
        }
        bool is_float = false;
        while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
        // A dot followed by a name belongs to member access, so 5.x becomes 5, '.' and x. The
        // letter e is let through so that 2.e3 still reads as 2000.0, and a trailing dot as in 5.
        // also makes a float.
        if (pos_ < text_.size() && text_[pos_] == '.' &&
            !(pos_ + 1 < text_.size() && is_ident_start(text_[pos_ + 1]) && text_[pos_ + 1] != 'e')) {
            is_float = true;
            ++pos_;
            while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            // Remembers where the e stood, because it is an exponent only if a digit follows, with
            // or without a sign. For 2em the scan returns to the mark, leaving the integer 2 and
            // then the name em.
            size_t mark = pos_++;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (pos_ < text_.size() && is_digit(text_[pos_])) {
                is_float = true;
                while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
            } else {
                pos_ = mark;
            }
        }
        std::string digits = text_.substr(start, pos_ - start);
        if (is_float) {
            r_token.kind = Token::FLOAT;
            r_token.float_value = std::strtod(digits.c_str(), nullptr);
            return true;
        }
        errno = 0;
        unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
        // INT64_MIN is written as the negation of 2^63, so that one magnitude is let through here.
        if (errno == ERANGE || value > uint64_t(INT64_MAX) + 1) {
            r_error = "Integer out of range.";
            return false;
        }
        r_token.kind = Token::INT;
        // 2^63 wraps to INT64_MIN in this conversion, and the negation in Parser::expression()
        // maps that value onto itself.
        r_token.int_value = int64_t(value);
        return true;
    }

    // Expects pos_ on the opening quote and leaves it just past the closing one. The token gets
    // the decoded text, without quotes or escapes.
    bool string(Token &r_token, std::string &r_error) {
        ++pos_;
        std::string out;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash at the very end has nothing to escape. Leaving the loop here leads to
            // the unterminated-string error below.
            if (pos_ >= text_.size()) break;
            char e = text_[pos_++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '0':
                out += '\0';
                break;
            case '"':
                out += '"';
                break;
            case '\'':
                out += '\'';
                break;
            case '\\':
                out += '\\';
                break;
            case 'u': {
                if (pos_ + 4 > text_.size()) {
                    r_error = "Malformed \\u escape.";
                    return false;
                }
                std::string hex = text_.substr(pos_, 4);
                char *end = nullptr;
                unsigned long code = std::strtoul(hex.c_str(), &end, 16);
                // strtoul stops at the first character that is no hex digit. With 12G4 it stops
                // after two, short of the fourth, and the escape is rejected.
                if (end != hex.c_str() + 4) {
                    r_error = "Malformed \\u escape.";
                    return false;
                }
                pos_ += 4;
                append_utf8(out, uint32_t(code));
                break;
            }
            default:
                r_error = std::string("Unknown escape '\\") + e + "'.";
                return false;
            }
        }
        // The loop ends either on the closing quote or by running out of text, and only the second
        // case leaves pos_ at the end.
        if (pos_ >= text_.size()) {
            r_error = "Unterminated string.";
            return false;
        }
        ++pos_;
        r_token.kind = Token::STRING;
        r_token.text = out;
        return true;
    }
};

// Owns the tokens but writes errors into the caller's string. pos_ advances only past a token
// already seen to be something other than END, so peek() stays within the list.
class Parser {
public:
    Parser(std::vector<Token> p_tokens, std::string &r_error)
        : tokens_(std::move(p_tokens)), error_(r_error) {}

    // Parses the left side as an ordinary expression before it knows whether an '=' follows, then
    // takes that tree apart to find the assignment target.
    bool statement(Statement &r_statement) {
        ExprPtr first = expression();
        if (!first) return false;
        if (is_punct("=")) {
            ++pos_;
            ExprPtr value = expression();
            if (!value) return false;
            if (first->kind == Expr::NAME) {
                r_statement.kind = Statement::ASSIGN;
                r_statement.name = first->name;
            } else if (first->kind == Expr::MEMBER) {
                // For a.b.c = 1 the outer MEMBER node supplies the name c, and its base, the tree
                // for a.b, becomes the target. The MEMBER node itself is dropped.
                r_statement.kind = Statement::SET_PROPERTY;
                r_statement.name = first->name;
                r_statement.target = std::move(first->base);
            } else {
                // Indexed targets such as a[0] = 1 end up here too, as do calls and literals.
                return fail("Only a variable or a property can be assigned to.");
            }
            r_statement.value = std::move(value);
        } else {
            r_statement.kind = Statement::EVALUATE;
            r_statement.value = std::move(first);
        }
        // expression() stops at the first token it cannot use, so leftovers have to be caught
        // here. This rejects a = b = c at the second '=', and a - b at the minus, since there are
        // no binary operators.
        if (peek().kind != Token::END)
            return fail("Unexpected '" + describe(peek()) + "' after the expression.");
        return true;
    }

private:
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    std::string &error_;

    const Token &peek() const { return tokens_[pos_]; }
    bool is_punct(const char *p_text) const { return peek().kind == Token::PUNCT && peek().text == p_text; }
    static std::string describe(const Token &p_token) {
        switch (p_token.kind) {
        case Token::END:
            return "end of line";
        case Token::STRING:
            return "\"" + p_token.text + "\"";
        case Token::INT:
            return std::to_string(p_token.int_value);
        case Token::FLOAT:
            return ValuePrinter::print_float(p_token.float_value);
        default:
            return p_token.text;
        }
    }
    // Keeps the first message, which is the one nearest the cause, while callers unwind. This only
    // works if the string is empty at the start, as parse_line() ensures.
    bool fail(const std::string &p_message) {
        if (error_.empty()) error_ = p_message;
        return false;
    }
    ExprPtr fail_expr(const std::string &p_message) {
        fail(p_message);
        return nullptr;
    }
    bool expect(const char *p_text) {
        if (!is_punct(p_text))
            return fail(std::string("Expected '") + p_text + "' but found '" + describe(peek()) + "'.");
        ++pos_;
        return true;
    }

    // Called with the opening bracket already consumed; consumes the closing one. The close test
    // at the top of the loop allows both an empty list and a trailing comma, so [1, 2,] has two
    // items, while [,] fails in expression().
    bool list(const char *p_close, std::vector<ExprPtr> &r_items) {
        while (!is_punct(p_close)) {
            ExprPtr item = expression();
            if (!item) return false;
            r_items.push_back(std::move(item));
            if (is_punct(",")) {
                ++pos_;
                continue;
            }
            // expect() cannot succeed here; it is called for its message and its false result.
            if (!is_punct(p_close)) return expect(p_close);
        }
        ++pos_;
        return true;
    }

    // The minus is handled before any suffix and its operand is a whole expression, so -a.b
    // negates the property and not a.
    ExprPtr expression() {
        if (is_punct("-")) {
            ++pos_;
            ExprPtr operand = expression();
            if (!operand) return nullptr;
            // Fold negative number literals so that -9223372036854775808 and -0.0 read back exactly.
            if (operand->kind == Expr::LITERAL && operand->value.get_type() == godot::Variant::INT) {
                // Subtracts in unsigned arithmetic because negating INT64_MIN as a signed value
                // would overflow. A 5 becomes -5, and INT64_MIN stays as it is.
                operand->value = int64_t(0 - uint64_t(int64_t(operand->value)));
                return operand;
            }
            if (operand->kind == Expr::LITERAL && operand->value.get_type() == godot::Variant::FLOAT) {
                operand->value = -double(operand->value);
                return operand;
            }
            auto negate = std::make_unique<Expr>();
            negate->kind = Expr::NEGATE;
            negate->base = std::move(operand);
            return negate;
        }
        ExprPtr expr = primary();
        // Each round wraps the tree built so far as the base of a new node, so suffixes bind from
        // left to right: a.b[0].c() is a METHOD_CALL on an INDEX on a MEMBER on the NAME a. A null
        // from primary() skips the loop and is returned.
        while (expr) {
            if (is_punct(".")) {
                ++pos_;
                // Literal words are recognised only in primary(), so after a dot null or true is
                // an ordinary name.
                if (peek().kind != Token::IDENT) return fail_expr("Expected a name after '.'.");
                auto member = std::make_unique<Expr>();
                member->name = peek().text;
                ++pos_;
                member->base = std::move(expr);
                member->kind = Expr::MEMBER;
                if (is_punct("(")) {
                    ++pos_;
                    member->kind = Expr::METHOD_CALL;
                    if (!list(")", member->items)) return nullptr;
                }
                expr = std::move(member);
            } else if (is_punct("[")) {
                ++pos_;
                auto index = std::make_unique<Expr>();
                index->kind = Expr::INDEX;
                index->base = std::move(expr);
                // Exactly one key is required: a[] fails in expression(), and a[1, 2] fails at the
                // comma in expect().
                ExprPtr key = expression();
                if (!key || !expect("]")) return nullptr;
                index->items.push_back(std::move(key));
                expr = std::move(index);
            } else {
                break;
            }
        }
        return expr;
    }

    // Also consumes the current token, so callers must not advance pos_ themselves.
    ExprPtr literal(godot::Variant p_value) {
        auto expr = std::make_unique<Expr>();
        expr->kind = Expr::LITERAL;
        expr->value = p_value;
        ++pos_;
        return expr;
    }

    ExprPtr primary() {
        const Token &token = peek();
        switch (token.kind) {
        case Token::INT:
            return literal(token.int_value);
        case Token::FLOAT:
            return literal(token.float_value);
        case Token::STRING:
            return literal(godot::String::utf8(token.text.c_str(), int(token.text.size())));
        case Token::STRING_NAME:
            return literal(
                godot::StringName(godot::String::utf8(token.text.c_str(), int(token.text.size()))));
        case Token::IDENT: {
            // These words are matched before names, so none of them can be a variable: inf = 3
            // fails as an assignment to a literal.
            if (token.text == "null") return literal(godot::Variant());
            if (token.text == "true") return literal(true);
            if (token.text == "false") return literal(false);
            if (token.text == "inf") return literal(double(INFINITY));
            if (token.text == "nan") return literal(double(NAN));
            auto expr = std::make_unique<Expr>();
            expr->name = token.text;
            ++pos_;
            // Only a bracket right after the bare name makes a CALL. Suffixes do not include
            // calls, so a[0](1) is rejected.
            if (is_punct("(")) {
                ++pos_;
                expr->kind = Expr::CALL;
                if (!list(")", expr->items)) return nullptr;
            } else {
                expr->kind = Expr::NAME;
            }
            return expr;
        }
        case Token::PUNCT: {
            // Parentheses leave no node behind, so (a) = 1 assigns to a, and -(5) still folds into
            // a literal.
            if (token.text == "(") {
                ++pos_;
                ExprPtr inner = expression();
                if (!inner || !expect(")")) return nullptr;
                return inner;
            }
            if (token.text == "[") {
                ++pos_;
                auto expr = std::make_unique<Expr>();
                expr->kind = Expr::ARRAY;
                if (!list("]", expr->items)) return nullptr;
                return expr;
            }
            // Keys are full expressions, so a bare word as key becomes a NAME node and not a
            // string. Entries keep their written order, repeated keys included, and a trailing
            // comma is allowed.
            if (token.text == "{") {
                ++pos_;
                auto expr = std::make_unique<Expr>();
                expr->kind = Expr::DICTIONARY;
                while (!is_punct("}")) {
                    ExprPtr key = expression();
                    if (!key || !expect(":")) return nullptr;
                    ExprPtr value = expression();
                    if (!value) return nullptr;
                    expr->entries.emplace_back(std::move(key), std::move(value));
                    if (is_punct(",")) {
                        ++pos_;
                    } else if (!is_punct("}")) {
                        expect("}");
                        return nullptr;
                    }
                }
                ++pos_;
                return expr;
            }
            break;
        }
        case Token::END:
            return fail_expr("Expected an expression.");
        }
        return fail_expr("Unexpected '" + describe(token) + "'.");
    }
};

} // namespace

// On a lexer error or an empty line r_statement is left untouched. After a parser error it has
// been reset and may be partly filled, so it should be read only when the result is true.
bool parse_line(const std::string &p_text, int p_line, Statement &r_statement, std::string &r_error) {
    r_error.clear();
    std::vector<Token> tokens;
    Lexer lexer(p_text);
    if (!lexer.tokenize(tokens, r_error)) return false;
    // Only the END token is present. The error was cleared above and is still empty, which is how
    // callers tell a blank line from a bad one.
    if (tokens.size() == 1) return false;
    r_statement = Statement();
    r_statement.line = p_line;
    Parser parser(std::move(tokens), r_error);
    return parser.statement(r_statement);
}

} // namespace kit::script
