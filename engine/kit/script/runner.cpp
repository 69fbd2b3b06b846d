/*
 * Runs a test script one line at a time, turning each parsed statement's expression tree into
 * Variants and acting on engine objects, fakes, clocks and recorded canvas commands. Variables and
 * the value printer last for the whole run, while error_ holds the one failure of the current
 * line. Evaluation functions record a failure through fail() and return false, which each caller
 * passes straight up until the statement is abandoned. Engine errors gather in a kit-wide list
 * that is written out and emptied after each executed line, before that line's own ERROR. A failed
 * line does not stop the script.
 */
#include "kit/call_script.hpp"

#include "core/standin.hpp"
#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/errors.hpp"
#include "kit/fake.hpp"
#include "kit/raster.hpp"
#include "kit/script/syntax.hpp"
#include "kit/script/values.hpp"

#include <godot_cpp/classes/atlas_texture.hpp>
#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>

#include <standin/texture.hpp>

#include <map>
#include <ostream>
#include <sstream>
#include <type_traits>

using namespace godot;

namespace kit {
namespace {

using script::Expr;
using script::Statement;

// The CharString stays in a local because get_data() points into it. Copying by length also keeps
// the text whole if it has a zero byte inside.
std::string utf8_of(const String &p_string) {
    CharString chars = p_string.utf8();
    return std::string(chars.get_data(), size_t(chars.length()));
}

// Only the two numeric Variant types pass. A bool or a string such as "3" is refused by the
// built-ins that check with this, not converted.
bool is_number(const Variant &p_value) {
    return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

// Interpreter state for one script. The functions that evaluate return true with the result in
// their out parameter, or false with error_ set.
class Runner {
public:
    // The stream is held by reference, so it must outlive the runner.
    explicit Runner(std::ostream &r_out) : out_(r_out) {}

    // Returns how many lines ended in an ERROR. With three lines of which the second fails, the
    // third still runs and the result is 1. Engine errors raised by a line that itself succeeds
    // are printed but not counted.
    int run(const std::string &p_source) {
        std::istringstream lines(p_source);
        std::string text;
        int line = 0;
        while (std::getline(lines, text)) {
            // Counted before parsing, so numbering starts at 1 and includes the lines skipped
            // below, matching what an editor shows.
            ++line;
            Statement statement;
            std::string error;
            bool parsed = script::parse_line(text, line, statement, error);
            // False with no message means the line has nothing to run; false with a message is a
            // syntax error and is reported like a failed statement.
            if (!parsed && error.empty()) continue;
            // fail() keeps the first message it is given, so one left over from an earlier line
            // would hide this line's error and count it as failed.
            error_.clear();
            if (parsed)
                execute(statement);
            else
                error_ = error;
            // Must come after error_ is set, because the flush compares against it to avoid
            // reporting one failure twice, and before the ERROR line, so that causes are printed
            // above the failure.
            flush_engine_errors();
            if (!error_.empty()) {
                out_ << "ERROR line " << line << ": " << error_ << "\n";
                ++error_count_;
            }
        }
        return error_count_;
    }

private:
    std::ostream &out_;
    // Filled by assignments only. A Variant holding a reference-counted object keeps it alive, so
    // such an object lives at least until its name is reassigned or the run ends.
    std::map<std::string, Variant> variables_;
    // Shared by print() and by the message for a missing dictionary key.
    script::ValuePrinter printer_;
    // Empty means the current line has not failed so far.
    std::string error_;
    int error_count_ = 0;

    // Always returns false, so a caller can write "return fail(...)". The first message wins,
    // since the earliest failure is the cause and later ones would only follow from it.
    bool fail(const std::string &p_message) {
        if (error_.empty()) error_ = p_message;
        return false;
    }

    // A script-level failure that the engine reported: its message becomes the line's one ERROR.
    bool fail_with_engine_error(size_t p_errors_before, const std::string &p_fallback) {
        // The caller counts the errors before its engine call. If it counted 2 and there are now
        // 3, the newest one becomes the message; if the count has not grown, the fallback does.
        // Taking the text unchanged lets flush_engine_errors() recognise it and leave it out.
        std::vector<std::string> errors = engine_errors();
        return fail(errors.size() > p_errors_before ? errors.back() : p_fallback);
    }

    // Engine errors raised by the line, in order; a failed call's own error is reported once, as the
    // line's ERROR.
    void flush_engine_errors() {
        // Copied before the list is emptied, because the loop below still needs the messages.
        std::vector<std::string> errors = engine_errors();
        clear_engine_errors();
        bool skipped_own = false;
        for (const std::string &message : errors) {
            // A substring match, since the engine's message may wrap the line's error in more
            // text. The check for an empty error_ matters: an empty string is found in every
            // message, so a line without a failure would lose its first engine error. Only one
            // message is dropped; a second with the same text is still printed.
            if (!skipped_own && !error_.empty() && message.find(error_) != std::string::npos) {
                skipped_own = true;
                continue;
            }
            out_ << "ENGINE ERROR: " << message << "\n";
        }
    }

    // Carries out one parsed statement. It returns nothing: run() learns of a failure from error_.
    void execute(const Statement &p_statement) {
        Variant value;
        switch (p_statement.kind) {
        case Statement::ASSIGN:
            // Stored only after a successful evaluation, so a failing line leaves the variable's
            // old value in place, or leaves the name undeclared.
            if (eval(*p_statement.value, value)) variables_[p_statement.name] = value;
            return;
        case Statement::SET_PROPERTY: {
            Variant target;
            // The target is evaluated before the value, and a failure in either means that nothing
            // is set.
            if (!eval(*p_statement.target, target) || !eval(*p_statement.value, value)) return;
            // The type alone is not enough: a Variant of type OBJECT can hold null or an object
            // already freed, and for both the validated pointer is null.
            if (target.get_type() != Variant::OBJECT || target.get_validated_object() == nullptr) {
                fail("Cannot set the property \"" + p_statement.name +
                     "\" of a value that is not an object.");
                return;
            }
            // No result is checked here, so errors the engine records during the set are printed
            // as ENGINE ERROR lines and do not make the line count as failed.
            kit::set(target, p_statement.name, value);
            return;
        }
        case Statement::EVALUATE:
            // Evaluated for its side effects; the value is dropped and not echoed. A script shows
            // a value by calling print().
            eval(*p_statement.value, value);
            return;
        }
    }

    // Evaluates left to right and stops at the first failure, so later items have no side effects.
    // After false, r_values holds just the items before the failing one, and callers must not use
    // it.
    bool eval_all(const std::vector<script::ExprPtr> &p_items, std::vector<Variant> &r_values) {
        r_values.clear();
        for (const script::ExprPtr &item : p_items) {
            Variant value;
            if (!eval(*item, value)) return false;
            r_values.push_back(value);
        }
        return true;
    }

    // Evaluates one node, recursing into its children. r_value has meaning only after true.
    // Callers hand in a fresh Variant, and calls with nothing to return, such as print(), leave it
    // alone, so their value is null.
    bool eval(const Expr &p_expr, Variant &r_value) {
        switch (p_expr.kind) {
        case Expr::LITERAL:
            r_value = p_expr.value;
            return true;
        case Expr::NAME: {
            // Looked up when the line runs, so a name exists only after the line that assigns it
            // has succeeded. A first "a = a" fails, because the right side is evaluated before the
            // name is stored.
            auto found = variables_.find(p_expr.name);
            if (found == variables_.end()) {
                return fail("Identifier \"" + p_expr.name + "\" not declared in the current scope.");
            }
            // Copying a Variant does not copy an array, dictionary or object: both names then
            // refer to the same one, and a merge() through one shows through the other.
            r_value = found->second;
            return true;
        }
        case Expr::ARRAY: {
            std::vector<Variant> items;
            if (!eval_all(p_expr.items, items)) return false;
            Array array;
            for (const Variant &item : items) array.push_back(item);
            r_value = array;
            return true;
        }
        case Expr::DICTIONARY: {
            Dictionary dict;
            for (const auto &entry : p_expr.entries) {
                Variant key, value;
                // Each key is evaluated just before its own value. If a key appears twice, the
                // later entry replaces the earlier one.
                if (!eval(*entry.first, key) || !eval(*entry.second, value)) return false;
                dict[key] = value;
            }
            r_value = dict;
            return true;
        }
        case Expr::NEGATE: {
            Variant operand;
            if (!eval(*p_expr.base, operand)) return false;
            // The integer case subtracts in unsigned arithmetic, where overflow wraps: 5 becomes
            // 2^64 - 5, which converts back to -5. Negating the lowest int64 directly would be
            // undefined behaviour; here it wraps to itself. Types other than int, float and
            // Vector2 fail.
            if (operand.get_type() == Variant::INT)
                r_value = int64_t(0 - uint64_t(int64_t(operand)));
            else if (operand.get_type() == Variant::FLOAT)
                r_value = -double(operand);
            else if (operand.get_type() == Variant::VECTOR2)
                r_value = -Vector2(operand);
            else
                return fail("Invalid operand for unary \"-\".");
            return true;
        }
        case Expr::CALL: {
            std::vector<Variant> args;
            // Arguments are evaluated before the function name is looked at, so with an unknown
            // function and a bad argument, the argument's error is the one reported.
            if (!eval_all(p_expr.items, args)) return false;
            return call_builtin(p_expr.name, args, r_value);
        }
        case Expr::METHOD_CALL: {
            std::vector<Variant> args;
            // A bare name that is no variable is taken as a class, as in Fake.new(). A variable
            // with the same name hides the class. A mistyped variable therefore ends up in
            // call_on_class(), not at the "not declared" message above.
            if (p_expr.base->kind == Expr::NAME && !variables_.count(p_expr.base->name)) {
                if (!eval_all(p_expr.items, args)) return false;
                return call_on_class(p_expr.base->name, p_expr.name, args, r_value);
            }
            Variant base;
            // The base is evaluated before the arguments, so side effects happen in reading order.
            if (!eval(*p_expr.base, base) || !eval_all(p_expr.items, args)) return false;
            return call_method(base, p_expr.name, args, r_value);
        }
        case Expr::MEMBER: {
            Variant base;
            if (!eval(*p_expr.base, base)) return false;
            return get_member(base, p_expr.name, r_value);
        }
        case Expr::INDEX: {
            Variant base, key;
            // An index expression keeps its key as the first entry of items.
            if (!eval(*p_expr.base, base) || !eval(*p_expr.items[0], key)) return false;
            return index(base, key, r_value);
        }
        }
        return fail("Unknown expression.");
    }

    // --- Classes: Class.new(...) and Class.static_method(...)

    bool call_on_class(const std::string &p_class, const std::string &p_method,
                       const std::vector<Variant> &p_args, Variant &r_value) {
        // Every method name but "new" is treated as a static method of the class. The call's own
        // failure message becomes the line's ERROR.
        if (p_method != "new") {
            CallResult result = try_call_staticv(p_class, p_method, p_args);
            if (!result.ok()) return fail(result.message);
            r_value = result.value;
            return true;
        }
        // The classes with their own constructor arguments come first; what remains may only be
        // created without any. AtlasTexture.new() with no arguments also takes the general path.
        if (p_class == "Fake") return make_fake(p_args, r_value);
        if (p_class == "Texture2D") {
            if (p_args.size() != 2 || !is_number(p_args[0]) || !is_number(p_args[1])) {
                return fail("Texture2D.new() takes a width and a height.");
            }
            // Fractions are cut off, so a width of 8.9 gives 8.
            Ref<Texture2D> texture =
                standin::make_texture(int32_t(int64_t(p_args[0])), int32_t(int64_t(p_args[1])));
            // The Variant takes its own reference from the raw pointer. That is what keeps the
            // texture alive once the local Ref is gone.
            r_value = Variant(texture.ptr());
            return true;
        }
        if (p_class == "AtlasTexture" && !p_args.empty()) return make_atlas_texture(p_args, r_value);
        if (!p_args.empty()) return fail(p_class + ".new() takes no arguments.");
        // Counted just before creation, so that only an error raised by make() itself can be
        // quoted as the reason.
        size_t errors_before = engine_errors().size();
        r_value = make(p_class);
        if (r_value.get_type() == Variant::NIL)
            return fail_with_engine_error(errors_before, "Cannot instantiate the class \"" + p_class + "\".");
        return true;
    }

    // The kit's shortcut for AtlasTexture.new() then setting atlas and region; the atlas may be null, as a
    // fresh AtlasTexture's is.
    bool make_atlas_texture(const std::vector<Variant> &p_args, Variant &r_value) {
        static const char *const USAGE =
            "AtlasTexture.new() takes no arguments, or an atlas texture (or null) and a Rect2 region.";
        if (p_args.size() != 2 || p_args[1].get_type() != Variant::RECT2) return fail(USAGE);
        const Variant::Type atlas_type = p_args[0].get_type();
        if (atlas_type != Variant::NIL && atlas_type != Variant::OBJECT) return fail(USAGE);
        // Null for a null argument as well as for an object already freed; both give a texture
        // without an atlas.
        Object *object = p_args[0].get_validated_object();
        Ref<Texture2D> atlas = Ref<Texture2D>(Object::cast_to<Texture2D>(object));
        // The cast gives null both for no object and for an object of another class. The raw
        // pointer tells them apart, and only the second is refused.
        if (object != nullptr && atlas.is_null()) return fail(USAGE);
        Ref<AtlasTexture> texture;
        // A Ref starts out empty, so the object has to be created before its setters are called.
        texture.instantiate();
        texture->set_atlas(atlas);
        texture->set_region(Rect2(p_args[1]));
        r_value = Variant(texture.ptr());
        return true;
    }

    // Builds a Fake from an optional Dictionary, where the form of each key decides its use. With
    // {"speed": 3, "hit()": 5}, "speed" is set as a property, and 5 goes to on() under the name
    // "hit". The key "script" is handled apart from both.
    bool make_fake(const std::vector<Variant> &p_args, Variant &r_value) {
        if (p_args.size() > 1 || (p_args.size() == 1 && p_args[0].get_type() != Variant::DICTIONARY)) {
            return fail("Fake.new() takes one Dictionary.");
        }
        Ref<Fake> object = fake();
        if (p_args.size() == 1) {
            Dictionary spec = p_args[0];
            Array keys = spec.keys();
            for (int64_t i = 0; i < keys.size(); ++i) {
                std::string key = utf8_of(String(keys[i]));
                Variant value = spec[keys[i]];
                // The length must exceed 2, so a key of just "()" is not a method with an empty
                // name but falls through to the properties. For "hit()", length 5, the two
                // characters from position 3 are compared and the first three are kept.
                if (key.size() > 2 && key.compare(key.size() - 2, 2, "()") == 0) {
                    object->on(key.substr(0, key.size() - 2), value);
                } else if (key == "script") {
                    // The engine takes only a Script resource; any other non-null value stands for one.
                    if (Object::cast_to<Script>(value.get_validated_object()))
                        object->set_script(value);
                    else if (value.get_type() != Variant::NIL)
                        object->attach_script();
                } else {
                    object->set_prop(key, value);
                }
            }
        }
        r_value = Variant(object.ptr());
        return true;
    }

    // --- Built-in functions and value constructors

    bool expect_count(const std::string &p_name, const std::vector<Variant> &p_args, size_t p_min,
                      size_t p_max) {
        // Both bounds are inclusive, and passing the same number twice demands exactly that many.
        if (p_args.size() < p_min || p_args.size() > p_max) {
            return fail("Invalid argument count for " + p_name + "(): " + std::to_string(p_args.size()) +
                        ".");
        }
        return true;
    }

    // Passes when there are no arguments, so a minimum has to be checked separately with
    // expect_count().
    bool numbers(const std::string &p_name, const std::vector<Variant> &p_args) {
        for (const Variant &arg : p_args) {
            if (!is_number(arg)) return fail("Invalid argument for " + p_name + "(): expected a number.");
        }
        return true;
    }

    // Lets scripts name a canvas item by object or by RID. An RID is taken as given, with no check
    // here of what it belongs to. r_rid is left unchanged on failure.
    bool canvas_rid(const Variant &p_target, RID &r_rid) {
        if (p_target.get_type() == Variant::RID) {
            r_rid = p_target;
            return true;
        }
        CanvasItem *item = Object::cast_to<CanvasItem>(p_target.get_validated_object());
        if (p_target.get_type() != Variant::OBJECT || item == nullptr) {
            return fail("Expected a CanvasItem or its RID.");
        }
        r_rid = item->get_canvas_item();
        return true;
    }

    // PackedInt32Array(1, 2) and PackedInt32Array([1, 2]) give the same two elements, and no
    // arguments give an empty array. Each value is converted to the element type as it is
    // appended, without a type check here.
    template <typename Packed>
    // From the elements given, or, as a script writes it, from one Array of them.
    bool packed(const std::vector<Variant> &p_args, Variant &r_value) {
        Packed array;
        if (p_args.size() == 1 && p_args[0].get_type() == Variant::ARRAY) {
            const Array elements = p_args[0];
            for (int64_t i = 0; i < elements.size(); ++i) array.push_back(elements[i]);
            r_value = array;
            return true;
        }
        for (const Variant &arg : p_args) array.push_back(arg);
        r_value = array;
        return true;
    }

    // Finds the function by comparing names in turn; the arguments are already evaluated. Each
    // branch must check count and types before reading p_args, since nothing was checked on the
    // way in.
    bool call_builtin(const std::string &p_name, const std::vector<Variant> &p_args, Variant &r_value) {
        if (p_name == "print") {
            std::string line;
            for (size_t i = 0; i < p_args.size(); ++i) {
                if (i > 0) line += " ";
                line += printer_.print(p_args[i]);
            }
            // Engine errors raised while the arguments were evaluated or printed are written
            // first, so they stand above the text they belong to. error_ is still empty here, so
            // none is held back.
            flush_engine_errors();
            out_ << line << "\n";
            return true;
        }
        if (p_name == "Vector2") {
            if (!expect_count(p_name, p_args, 0, 2) || !numbers(p_name, p_args)) return false;
            // The range 0 to 2 lets a single argument through, so it is refused here, before
            // p_args[1] is read below.
            if (p_args.size() == 1) return fail("Vector2() takes zero or two numbers.");
            r_value =
                p_args.empty() ? Vector2() : Vector2(real_t(double(p_args[0])), real_t(double(p_args[1])));
            return true;
        }
        if (p_name == "Vector2i") {
            if (!expect_count(p_name, p_args, 0, 2) || !numbers(p_name, p_args)) return false;
            if (p_args.size() == 1) return fail("Vector2i() takes zero or two numbers.");
            // Goes through int64, which drops fractions towards zero: Vector2i(1.9, -1.9) is (1,
            // -1).
            r_value = p_args.empty() ? Vector2i()
                                     : Vector2i(int32_t(int64_t(p_args[0])), int32_t(int64_t(p_args[1])));
            return true;
        }
        if (p_name == "Vector3") {
            if (!expect_count(p_name, p_args, 3, 3) || !numbers(p_name, p_args)) return false;
            r_value =
                Vector3(real_t(double(p_args[0])), real_t(double(p_args[1])), real_t(double(p_args[2])));
            return true;
        }
        if (p_name == "Rect2") {
            // The form with two vectors is tried first. Any other pair falls through to the
            // four-number form, so Rect2(1, 2) is reported as a wrong argument count.
            if (p_args.size() == 2 && p_args[0].get_type() == Variant::VECTOR2 &&
                p_args[1].get_type() == Variant::VECTOR2) {
                r_value = Rect2(Vector2(p_args[0]), Vector2(p_args[1]));
                return true;
            }
            if (!expect_count(p_name, p_args, 4, 4) || !numbers(p_name, p_args)) return false;
            r_value = Rect2(real_t(double(p_args[0])), real_t(double(p_args[1])), real_t(double(p_args[2])),
                            real_t(double(p_args[3])));
            return true;
        }
        if (p_name == "Color") {
            if (!expect_count(p_name, p_args, 3, 4) || !numbers(p_name, p_args)) return false;
            // Without a fourth number the colour is opaque. Components are not clamped, so an
            // alpha above 1, which marks rimmed sprites, can be written in a script.
            r_value = Color(float(double(p_args[0])), float(double(p_args[1])), float(double(p_args[2])),
                            p_args.size() == 4 ? float(double(p_args[3])) : 1.0f);
            return true;
        }
        if (p_name == "Transform2D") {
            // The rotation is in radians. The forms are told apart by count and types, so neither
            // can be mistaken for the other.
            if (p_args.size() == 2 && is_number(p_args[0]) && p_args[1].get_type() == Variant::VECTOR2) {
                r_value = Transform2D(real_t(double(p_args[0])), Vector2(p_args[1]));
                return true;
            }
            if (p_args.size() == 3 && p_args[0].get_type() == Variant::VECTOR2 &&
                p_args[1].get_type() == Variant::VECTOR2 && p_args[2].get_type() == Variant::VECTOR2) {
                r_value = Transform2D(Vector2(p_args[0]), Vector2(p_args[1]), Vector2(p_args[2]));
                return true;
            }
            if (p_args.empty()) {
                r_value = Transform2D();
                return true;
            }
            return fail("Transform2D() takes (rotation, origin) or (x_axis, y_axis, origin).");
        }
        if (p_name == "AABB") {
            if (p_args.size() != 2 || p_args[0].get_type() != Variant::VECTOR3 ||
                p_args[1].get_type() != Variant::VECTOR3) {
                return fail("AABB() takes a position and a size Vector3.");
            }
            r_value = ::godot::AABB(Vector3(p_args[0]), Vector3(p_args[1]));
            return true;
        }
        if (p_name == "RID") {
            if (!expect_count(p_name, p_args, 0, 0)) return false;
            r_value = RID();
            return true;
        }
        if (p_name == "Callable") {
            if (p_args.empty()) {
                r_value = Callable();
                return true;
            }
            if (p_args.size() != 2 || p_args[0].get_type() != Variant::OBJECT) {
                return fail("Callable() takes nothing, or an object and a method name.");
            }
            // Nothing here checks that the object has such a method, so a wrong name does not fail
            // on this line.
            r_value = Callable(p_args[0].get_validated_object(), StringName(p_args[1]));
            return true;
        }
        if (p_name == "PackedByteArray") return packed<PackedByteArray>(p_args, r_value);
        if (p_name == "PackedInt32Array") return packed<PackedInt32Array>(p_args, r_value);
        if (p_name == "PackedInt64Array") return packed<PackedInt64Array>(p_args, r_value);
        if (p_name == "PackedFloat32Array") return packed<PackedFloat32Array>(p_args, r_value);
        if (p_name == "PackedFloat64Array") return packed<PackedFloat64Array>(p_args, r_value);
        if (p_name == "PackedStringArray") return packed<PackedStringArray>(p_args, r_value);
        if (p_name == "PackedVector2Array") return packed<PackedVector2Array>(p_args, r_value);
        if (p_name == "PackedColorArray") return packed<PackedColorArray>(p_args, r_value);
        if (p_name == "seed") {
            if (!expect_count(p_name, p_args, 1, 1) || !numbers(p_name, p_args)) return false;
            UtilityFunctions::seed(int64_t(p_args[0]));
            return true;
        }
        if (p_name == "set_frames") {
            if (!expect_count(p_name, p_args, 1, 1) || !numbers(p_name, p_args)) return false;
            // The detour through int64 drops a fraction and makes a negative number wrap: -1
            // becomes 2^64 - 1.
            set_process_frames(uint64_t(int64_t(p_args[0])));
            return true;
        }
        if (p_name == "set_msec") {
            if (!expect_count(p_name, p_args, 1, 1) || !numbers(p_name, p_args)) return false;
            set_ticks_msec(uint64_t(int64_t(p_args[0])));
            return true;
        }
        if (p_name == "free") {
            if (!expect_count(p_name, p_args, 1, 1)) return false;
            // Null for an object already freed, so freeing the same one twice ends in the error
            // below and never reaches kit::free().
            Object *object = p_args[0].get_validated_object();
            if (p_args[0].get_type() != Variant::OBJECT || object == nullptr)
                return fail("free() takes an object.");
            // The lifetime of these objects belongs to their reference count. Deleting one by hand
            // would leave the remaining references pointing at freed memory.
            if (object->is_class("RefCounted"))
                return fail("A reference-counted object cannot be freed by hand.");
            kit::free(p_args[0]);
            return true;
        }
        if (p_name == "commands") {
            RID rid;
            // The count must be checked first: || stops there, so p_args[0] is not read from an
            // empty list. The other built-ins that take a canvas item rely on the same order.
            if (!expect_count(p_name, p_args, 1, 1) || !canvas_rid(p_args[0], rid)) return false;
            Array list;
            for (const CanvasCmd &command : canvas_log(rid)) {
                // One row per command, with its name first and its arguments after it, so a
                // command with two arguments becomes an array of three.
                Array row;
                row.push_back(godot::standin::from_utf8(command.name));
                for (const Variant &arg : command.args) row.push_back(arg);
                list.push_back(row);
            }
            r_value = list;
            return true;
        }
        if (p_name == "clear_commands") {
            RID rid;
            if (!expect_count(p_name, p_args, 1, 1) || !canvas_rid(p_args[0], rid)) return false;
            clear_canvas_log(rid);
            return true;
        }
        if (p_name == "multimesh_buffer") {
            if (!expect_count(p_name, p_args, 1, 1) || p_args[0].get_type() != Variant::RID) {
                return fail("multimesh_buffer() takes a multimesh RID.");
            }
            r_value = multimesh_buffer(RID(p_args[0]));
            return true;
        }
        if (p_name == "multimesh_info") {
            if (!expect_count(p_name, p_args, 1, 1) || p_args[0].get_type() != Variant::RID) {
                return fail("multimesh_info() takes a multimesh RID.");
            }
            MultimeshInfo info = multimesh_info(RID(p_args[0]));
            Dictionary dict;
            dict["instances"] = int64_t(info.instance_count);
            dict["visible"] = int64_t(info.visible_instances);
            dict["mesh"] = info.mesh;
            // Null when no custom box was set, which a script can tell apart from a box that was
            // set but is empty.
            dict["custom_aabb"] = info.has_custom_aabb ? Variant(info.custom_aabb) : Variant();
            dict["colors"] = info.use_colors;
            dict["custom_data"] = info.use_custom_data;
            r_value = dict;
            return true;
        }
        if (p_name == "png") {
            RID rid;
            if (!expect_count(p_name, p_args, 4, 4) || !canvas_rid(p_args[0], rid)) return false;
            if (p_args[1].get_type() != Variant::STRING || !is_number(p_args[2]) || !is_number(p_args[3])) {
                return fail("png() takes a canvas item, a path, a width and a height.");
            }
            // Uses the overload without a QuadMaterial, so a script cannot choose rim offsets or
            // texture repeat for its picture.
            Image image = rasterize(rid, int(int64_t(p_args[2])), int(int64_t(p_args[3])));
            if (!write_png(image, utf8_of(String(p_args[1])))) return fail("Cannot write the PNG file.");
            return true;
        }
        if (p_name == "fake_calls") {
            if (!expect_count(p_name, p_args, 2, 2)) return false;
            // The cast gives null for anything that is not a live Fake, so this one check covers
            // wrong types and freed objects alike.
            Fake *object = Object::cast_to<Fake>(p_args[0].get_validated_object());
            if (object == nullptr) return fail("fake_calls() takes a Fake object and a method name.");
            r_value = int64_t(object->calls(utf8_of(String(p_args[1]))));
            return true;
        }
        return fail("Function \"" + p_name + "()\" not found.");
    }

    // --- Methods and members of values

    template <typename Packed>
    bool packed_method(const Packed &p_array, const std::string &p_method, const std::vector<Variant> &p_args,
                       Variant &r_value) {
        // Name and argument count have to match together, so size(1) is reported as a nonexistent
        // function, not as a wrong count.
        if (p_method == "size" && p_args.empty()) {
            r_value = int64_t(p_array.size());
            return true;
        }
        if (p_method == "is_empty" && p_args.empty()) {
            r_value = p_array.size() == 0;
            return true;
        }
        if (p_method == "has" && p_args.size() == 1) {
            // The argument converts to the element type first, as for any bound method: has(1.0) finds 1.
            using Element = std::decay_t<decltype(p_array[0])>;
            // Wrapping a default element in a Variant shows which Variant type the elements map
            // to: uint8_t and int32_t both give INT, float gives FLOAT.
            const Variant::Type element_type = Variant(Element()).get_type();
            if (!Variant::can_convert_strict(p_args[0].get_type(), element_type))
                return fail("Invalid type in function 'has' in base packed array.");
            // Narrowed to the element type before comparing. In a PackedFloat32Array, 0.1 is
            // stored as a float, which differs from the double 0.1 in the script; once both are
            // narrowed, has(0.1) finds it.
            const Variant wanted = Element(p_args[0]);
            bool found = false;
            for (int64_t i = 0; i < p_array.size() && !found; ++i) found = Variant(p_array[i]) == wanted;
            r_value = found;
            return true;
        }
        return fail("Invalid call. Nonexistent function '" + p_method + "' in base packed array.");
    }

    bool call_method(const Variant &p_base, const std::string &p_method, const std::vector<Variant> &p_args,
                     Variant &r_value) {
        // Objects pass the call on to the engine. Built-in values support just the few methods
        // listed here, and any other name fails.
        switch (p_base.get_type()) {
        case Variant::OBJECT: {
            if (p_base.get_validated_object() == nullptr)
                return fail("Cannot call method '" + p_method + "' on a null value.");
            // The call's failure comes back in the result, so its message becomes the line's
            // ERROR; flush_engine_errors() then drops a matching engine error.
            CallResult result = try_callv(p_base, p_method, p_args);
            if (!result.ok()) return fail(result.message);
            r_value = result.value;
            return true;
        }
        case Variant::ARRAY: {
            Array array = p_base;
            if (p_method == "size" && p_args.empty())
                r_value = int64_t(array.size());
            else if (p_method == "is_empty" && p_args.empty())
                r_value = array.size() == 0;
            else if (p_method == "has" && p_args.size() == 1)
                r_value = array.has(p_args[0]);
            else
                return fail("Invalid call. Nonexistent function '" + p_method + "' in base 'Array'.");
            return true;
        }
        case Variant::DICTIONARY: {
            // This handle shares its contents with p_base, so merge() below changes the script's
            // own dictionary. It sets no result, so its value is null. Existing keys are kept
            // unless the second argument is true: merging {"a": 2} into {"a": 1} leaves 1, and
            // with true gives 2.
            Dictionary dict = p_base;
            if (p_method == "size" && p_args.empty())
                r_value = int64_t(dict.size());
            else if (p_method == "is_empty" && p_args.empty())
                r_value = dict.size() == 0;
            else if (p_method == "keys" && p_args.empty())
                r_value = dict.keys();
            else if (p_method == "values" && p_args.empty())
                r_value = dict.values();
            else if (p_method == "has" && p_args.size() == 1)
                r_value = dict.has(p_args[0]);
            else if (p_method == "merge" && (p_args.size() == 1 || p_args.size() == 2) &&
                     p_args[0].get_type() == Variant::DICTIONARY)
                dict.merge(p_args[0], p_args.size() == 2 && bool(p_args[1]));
            else
                return fail("Invalid call. Nonexistent function '" + p_method + "' in base 'Dictionary'.");
            return true;
        }
        case Variant::STRING: {
            String text = p_base;
            // Counts characters, not UTF-8 bytes.
            if (p_method == "length" && p_args.empty())
                r_value = int64_t(text.length());
            else
                return fail("Invalid call. Nonexistent function '" + p_method + "' in base 'String'.");
            return true;
        }
        case Variant::PACKED_BYTE_ARRAY:
            // Converted to its concrete type so that the template can work on typed elements. Its
            // methods only read, so working on a separate array object is enough.
            return packed_method(PackedByteArray(p_base), p_method, p_args, r_value);
        case Variant::PACKED_INT32_ARRAY:
            return packed_method(PackedInt32Array(p_base), p_method, p_args, r_value);
        case Variant::PACKED_INT64_ARRAY:
            return packed_method(PackedInt64Array(p_base), p_method, p_args, r_value);
        case Variant::PACKED_FLOAT32_ARRAY:
            return packed_method(PackedFloat32Array(p_base), p_method, p_args, r_value);
        case Variant::PACKED_FLOAT64_ARRAY:
            return packed_method(PackedFloat64Array(p_base), p_method, p_args, r_value);
        case Variant::PACKED_STRING_ARRAY:
            return packed_method(PackedStringArray(p_base), p_method, p_args, r_value);
        case Variant::PACKED_VECTOR2_ARRAY:
            return packed_method(PackedVector2Array(p_base), p_method, p_args, r_value);
        case Variant::PACKED_COLOR_ARRAY:
            return packed_method(PackedColorArray(p_base), p_method, p_args, r_value);
        default:
            break;
        }
        return fail("Invalid call. Nonexistent function '" + p_method + "' in base '" +
                    utf8_of(Variant::get_type_name(p_base.get_type())) + "'.");
    }

    // Reads a property of an object, or x and y of a vector. Dictionaries have no case here: their
    // entries are read with an index, not with a dot.
    bool get_member(const Variant &p_base, const std::string &p_name, Variant &r_value) {
        switch (p_base.get_type()) {
        case Variant::OBJECT:
            if (p_base.get_validated_object() == nullptr)
                return fail("Cannot read '" + p_name + "' of a null value.");
            {
                // Counted after the base has been evaluated, which matters because a print()
                // inside the base empties the error list. Failure is judged by a new error, not by
                // a null result, since a property may hold null.
                size_t errors_before = engine_errors().size();
                r_value = kit::get(p_base, p_name);
                if (engine_errors().size() > errors_before) return fail_with_engine_error(errors_before, "");
                return true;
            }
        case Variant::VECTOR2:
        case Variant::VECTOR2I: {
            // Used for the float vector only. Integer components are read again from a Vector2i
            // below, because a 32-bit float cannot hold every int32: 16777217 would come back as
            // 16777216.
            Vector2 v = p_base;
            bool is_int = p_base.get_type() == Variant::VECTOR2I;
            if (p_name == "x")
                r_value = is_int ? Variant(int64_t(Vector2i(p_base).x)) : Variant(double(v.x));
            else if (p_name == "y")
                r_value = is_int ? Variant(int64_t(Vector2i(p_base).y)) : Variant(double(v.y));
            else
                break;
            return true;
        }
        default:
            break;
        }
        // Reached for types without members and, through the break above, for a vector component
        // other than x or y.
        return fail("Invalid access to property or key '" + p_name + "'.");
    }

    // A negative index counts from the end. With size 3, -1 reads element 2, while -4 becomes -1
    // and is refused. The message quotes the index as the script gave it, not the adjusted one.
    template <typename Packed>
    bool packed_index(const Packed &p_array, int64_t p_index, Variant &r_value) {
        int64_t size = p_array.size();
        int64_t at = p_index < 0 ? size + p_index : p_index;
        if (at < 0 || at >= size) {
            return fail("Out of bounds get index '" + std::to_string(p_index) + "' (on base: size " +
                        std::to_string(size) + ").");
        }
        r_value = p_array[at];
        return true;
    }

    bool index(const Variant &p_base, const Variant &p_key, Variant &r_value) {
        // Dictionaries are handled before the integer check because their keys can be of other
        // types.
        if (p_base.get_type() == Variant::DICTIONARY) {
            Dictionary dict = p_base;
            // Asking has() first makes a missing key an error, while a key that is present with a
            // null value still reads as null.
            if (!dict.has(p_key)) return fail("Invalid access to key " + printer_.print(p_key) + ".");
            r_value = dict[p_key];
            return true;
        }
        // A float is refused even when whole, so a[1.0] fails. This comes before the base is
        // examined: "abc"["x"] complains about the index, and "abc"[0] about indexing a String.
        if (p_key.get_type() != Variant::INT) return fail("Index must be an integer.");
        int64_t at = p_key;
        switch (p_base.get_type()) {
        case Variant::ARRAY: {
            Array array = p_base;
            int64_t size = array.size();
            // The same rule for negative indices as in packed_index(), so arrays of both sorts
            // behave alike.
            int64_t i = at < 0 ? size + at : at;
            if (i < 0 || i >= size) {
                return fail("Out of bounds get index '" + std::to_string(at) + "' (on base: size " +
                            std::to_string(size) + ").");
            }
            r_value = array[i];
            return true;
        }
        case Variant::PACKED_BYTE_ARRAY:
            return packed_index(PackedByteArray(p_base), at, r_value);
        case Variant::PACKED_INT32_ARRAY:
            return packed_index(PackedInt32Array(p_base), at, r_value);
        case Variant::PACKED_INT64_ARRAY:
            return packed_index(PackedInt64Array(p_base), at, r_value);
        case Variant::PACKED_FLOAT32_ARRAY:
            return packed_index(PackedFloat32Array(p_base), at, r_value);
        case Variant::PACKED_FLOAT64_ARRAY:
            return packed_index(PackedFloat64Array(p_base), at, r_value);
        case Variant::PACKED_STRING_ARRAY:
            return packed_index(PackedStringArray(p_base), at, r_value);
        case Variant::PACKED_VECTOR2_ARRAY:
            return packed_index(PackedVector2Array(p_base), at, r_value);
        case Variant::PACKED_COLOR_ARRAY:
            return packed_index(PackedColorArray(p_base), at, r_value);
        default:
            break;
        }
        return fail("Cannot index a value of type '" + utf8_of(Variant::get_type_name(p_base.get_type())) +
                    "'.");
    }
};

} // namespace

// Each call gets a new Runner, so no variables carry over between scripts. State kept outside it,
// such as the random seed, the clocks and the canvas logs, is not reset here. Engine errors still
// waiting from before the call are printed with the first line that runs. Returns the number of
// failed lines, so 0 means none failed.
int run_call_script(const std::string &p_source, std::ostream &r_out) {
    Runner runner(r_out);
    return runner.run(p_source);
}

} // namespace kit
