#pragma once

// The syntax tree of a call script: one statement per line, expressions in a small subset of GDScript.

#include <godot_cpp/variant/variant.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kit::script {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    enum Kind {
        LITERAL,     // value
        NAME,        // name: a variable, or a class name when no variable has that name
        ARRAY,       // items
        DICTIONARY,  // entries
        CALL,        // name(items): a constructor or a built-in function
        METHOD_CALL, // base.name(items)
        MEMBER,      // base.name
        INDEX,       // base[items[0]]
        NEGATE,      // -base
    };

    Kind kind = LITERAL;
    godot::Variant value;
    std::string name;
    ExprPtr base;
    std::vector<ExprPtr> items;
    std::vector<std::pair<ExprPtr, ExprPtr>> entries;
};

struct Statement {
    enum Kind {
        EVALUATE,     // value
        ASSIGN,       // name = value
        SET_PROPERTY, // target.name = value
    };

    Kind kind = EVALUATE;
    int line = 0;
    std::string name;
    ExprPtr target;
    ExprPtr value;
};

// Parses one line. Blank and comment-only lines give false with an empty error.
bool parse_line(const std::string &p_text, int p_line, Statement &r_statement, std::string &r_error);

} // namespace kit::script
