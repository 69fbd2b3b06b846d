/*
 * Turns a failed check into a report and a way out of the calling code: return, continue, break or
 * a trap. The macros expand where they are used, so the function name, file and line are the
 * caller's; these go with the text of the checked expression to _err_print_error or
 * _err_print_index_error before control leaves. The suffixes combine: V adds the value to return
 * and MSG adds a message. The PRINT forms report and let the caller run on, while the CRASH forms
 * end the process once the report is made.
 */
#pragma once

// The engine's error reporting. Every report is kept by the stand-in (the test kit reads them) instead of
// aborting; the FAIL forms return from the calling function as the engine's do.

#include <godot_cpp/core/defs.hpp>

namespace godot {

// A declaration is enough because the functions below take String by reference. Code that passes a
// String message needs the full type from its own includes.
class String;

// Serves the macros that have only a fixed text. p_is_warning comes last, so a warning has to
// spell out p_editor_notify as well, as WARN_PRINT does.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
                      bool p_editor_notify = false, bool p_is_warning = false);
// Chosen when ERR_PRINT or WARN_PRINT is given a String built at run time instead of a literal.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
                      bool p_editor_notify = false, bool p_is_warning = false);
// This overload keeps literal messages from getting lost. Without it, a literal in fifth place
// would prefer the built-in conversion from pointer to bool over the one to String, and so arrive
// as p_editor_notify of the first overload.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
                      const char *p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
                      const char *p_message, bool p_editor_notify = false, bool p_is_warning = false);
// Serves the MSG macros when the message is a String: their error text is still a literal, so the
// two parameters differ in type.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
                      const String &p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
                      const String &p_message, bool p_editor_notify = false, bool p_is_warning = false);
// Takes the index and size both as values and as source text, so a report can show what was asked
// for and which expressions it came from. The int64_t parameters accept the narrower integer types
// without loss.
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index,
                            int64_t p_size, const char *p_index_str, const char *p_size_str,
                            const char *p_message = "", bool p_editor_notify = false, bool p_fatal = false);
// p_message has no default here. If both overloads had one, a call without a message, as
// ERR_FAIL_INDEX makes, would be ambiguous.
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index,
                            int64_t p_size, const char *p_index_str, const char *p_size_str,
                            const String &p_message, bool p_editor_notify = false, bool p_fatal = false);

// Stand-in only: where the bindings dereference the null that the engine answers, the game crashes, and so
// do these. The index form first reports the engine's index error, to stderr as well.
[[noreturn]] void _standin_crash(const char *p_function);
// Being noreturn, it can end a branch of a function that returns a value without a return
// statement after it. Only the size comes with its source text; the index is known by value alone.
[[noreturn]] void _standin_crash_bad_index(const char *p_function, int64_t p_index, int64_t p_size,
                                           const char *p_size_str);

} // namespace godot

// Has to be a macro: __FUNCTION__ names the function it is expanded in, so a helper function would
// report its own name. Inside a lambda it gives operator() and not the enclosing function.
#define FUNCTION_STR __FUNCTION__
// Ends the process on the spot: no destructors run and no code after it, so whatever must be
// reported has to be reported first.
#define GENERATE_TRAP() __builtin_trap()

// Accepts 0 up to m_size - 1: with a size of 3, index 2 passes while 3 and -1 are reported, and
// with a size of 0 no index passes. m_index is evaluated more than once, so pass an expression
// without side effects. The closing else takes the caller's semicolon and stops an else written
// after the macro from attaching to the macro's own if.
#define ERR_FAIL_INDEX(m_index, m_size)                                                                      \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                  \
        ::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index),    \
                                        _STR(m_size));                                                       \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
// m_msg is evaluated only in the failing branch, so a String put together for it costs nothing
// while the index is in range.
#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)                                                           \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                  \
        ::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index),    \
                                        _STR(m_size), m_msg);                                                \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
// For functions that return a value. m_retval is evaluated only on failure, after the report, and
// its text is not part of the report, unlike in ERR_FAIL_COND_V.
#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                                                          \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                  \
        ::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index),    \
                                        _STR(m_size));                                                       \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)
// The source texts are taken after macros in the arguments are expanded: if a size is written as
// LIMIT and LIMIT is defined as 8, the report shows 8 as the size's text and not LIMIT.
#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                               \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                  \
        ::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index),    \
                                        _STR(m_size), m_msg);                                                \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)

// ERR_FAIL_NULL(node) reports: Parameter "node" is null. The neighbouring string literals are
// joined at compile time, so the text needs no work at run time.
#define ERR_FAIL_NULL(m_param)                                                                               \
    if (unlikely(m_param == nullptr)) {                                                                      \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Parameter \"" _STR(m_param) "\" is null.");                               \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
// The fixed text and m_msg go as two arguments, which keeps the name of the parameter in the
// report whatever the message says.
#define ERR_FAIL_NULL_MSG(m_param, m_msg)                                                                    \
    if (unlikely(m_param == nullptr)) {                                                                      \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Parameter \"" _STR(m_param) "\" is null.", m_msg);                        \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
// The value to return is not shown in the report; a caller that wants it there can use
// ERR_FAIL_COND_V with a comparison to nullptr.
#define ERR_FAIL_NULL_V(m_param, m_retval)                                                                   \
    if (unlikely(m_param == nullptr)) {                                                                      \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Parameter \"" _STR(m_param) "\" is null.");                               \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)
// Past this line the pointer is known not to be null, so the code below can dereference it without
// a test of its own.
#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)                                                        \
    if (unlikely(m_param == nullptr)) {                                                                      \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Parameter \"" _STR(m_param) "\" is null.", m_msg);                        \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)

// The condition describes the failure, not the requirement: ERR_FAIL_COND(count < 0) returns for
// -1 and goes on for 0. DEV_ASSERT reads the other way round. m_cond is evaluated once, since
// turning it into text does not run it, so a call that reports failure by its result can stand
// here directly.
#define ERR_FAIL_COND(m_cond)                                                                                \
    if (unlikely(m_cond)) {                                                                                  \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Condition \"" _STR(m_cond) "\" is true.");                                \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
// The message can use values that explain the failure, because it is built after the condition has
// been found true and before the function returns.
#define ERR_FAIL_COND_MSG(m_cond, m_msg)                                                                     \
    if (unlikely(m_cond)) {                                                                                  \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Condition \"" _STR(m_cond) "\" is true.", m_msg);                         \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
// The report carries the source text of m_retval, not its value: ERR_FAIL_COND_V(count < 0, 0)
// gives: Condition "count < 0" is true. Returning: 0. With a variable in place of 0, its name
// would be shown.
#define ERR_FAIL_COND_V(m_cond, m_retval)                                                                    \
    if (unlikely(m_cond)) {                                                                                  \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval));     \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)
// m_retval appears twice in the expansion but is evaluated only in the return; the other use is
// text. A call given as the value to return therefore runs once, and only on failure.
#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                         \
    if (unlikely(m_cond)) {                                                                                  \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval),      \
                                  m_msg);                                                                    \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)

// Skips one element and goes on with the loop: over 3, -1, 5, ERR_CONTINUE(value < 0) reports the
// second and lets the other two through. The if and else shape matters here, because inside the
// usual do and while (0) wrapper, continue would act on that wrapper and not on the caller's loop.
#define ERR_CONTINUE(m_cond)                                                                                 \
    if (unlikely(m_cond)) {                                                                                  \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Condition \"" _STR(m_cond) "\" is true. Continuing.");                    \
        continue;                                                                                            \
    } else                                                                                                   \
        ((void)0)
// Makes one report for each element that fails, so a loop over many bad elements gives as many
// reports.
#define ERR_CONTINUE_MSG(m_cond, m_msg)                                                                      \
    if (unlikely(m_cond)) {                                                                                  \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Condition \"" _STR(m_cond) "\" is true. Continuing.", m_msg);             \
        continue;                                                                                            \
    } else                                                                                                   \
        ((void)0)
// Ends the loop at the first failure: over 3, -1, 5, ERR_BREAK(value < 0) lets only the 3 through.
// Used directly inside a switch it leaves the switch, and a loop around it runs on, whereas
// ERR_CONTINUE there would still reach the loop.
#define ERR_BREAK(m_cond)                                                                                    \
    if (unlikely(m_cond)) {                                                                                  \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Condition \"" _STR(m_cond) "\" is true. Breaking.");                      \
        break;                                                                                               \
    } else                                                                                                   \
        ((void)0)
// Code after the loop still runs, so it has to cope with a loop that stopped early; the FAIL forms
// leave the whole function instead.
#define ERR_BREAK_MSG(m_cond, m_msg)                                                                         \
    if (unlikely(m_cond)) {                                                                                  \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Condition \"" _STR(m_cond) "\" is true. Breaking.", m_msg);               \
        break;                                                                                               \
    } else                                                                                                   \
        ((void)0)

// For a branch that is already known to be wrong, such as the default of a switch. The test on
// true looks idle but gives the macro the same shape as the others, so it too needs a semicolon
// and can stand before an else.
#define ERR_FAIL()                                                                                           \
    if (true) {                                                                                              \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.");              \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
// The fixed text says only that something failed, so the reason has to come from m_msg.
#define ERR_FAIL_MSG(m_msg)                                                                                  \
    if (true) {                                                                                              \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg);       \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
// The report shows the source text of m_retval, which is the only detail it has besides the place
// of the call.
#define ERR_FAIL_V(m_retval)                                                                                 \
    if (true) {                                                                                              \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Method/function failed. Returning: " _STR(m_retval));                     \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)
// Takes the value first and the message second, as the other V_MSG forms do after their condition
// or index.
#define ERR_FAIL_V_MSG(m_retval, m_msg)                                                                      \
    if (true) {                                                                                              \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "Method/function failed. Returning: " _STR(m_retval), m_msg);              \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)

// A plain call and not an if, so it does not leave the caller and can stand wherever an expression
// can. m_msg fills the place of the error text, and its type, literal or String, picks the
// overload.
#define ERR_PRINT(m_msg) ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg)
// The ONCE forms print on the first pass through their line only, as the engine's do.
#define ERR_PRINT_ONCE(m_msg)                                                                                \
    if (true) {                                                                                              \
        static bool first_print = true;                                                                      \
        if (first_print) {                                                                                   \
            ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg);                              \
            first_print = false;                                                                             \
        }                                                                                                    \
    } else                                                                                                   \
        ((void)0)
// The false is p_editor_notify, written out only to reach p_is_warning behind it. Apart from that
// last flag the report is the same as that of ERR_PRINT.
#define WARN_PRINT(m_msg) ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, true)
// The flag belongs to the line and not to an object: if a hundred objects run the same line, one
// warning is printed, and nothing sets the flag back. A function template has one flag for each
// instantiation. The flag lives inside the block, so two uses in one function do not clash.
#define WARN_PRINT_ONCE(m_msg)                                                                               \
    if (true) {                                                                                              \
        static bool first_print = true;                                                                      \
        if (first_print) {                                                                                   \
            ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, true);                 \
            first_print = false;                                                                             \
        }                                                                                                    \
    } else                                                                                                   \
        ((void)0)
// Stands in the body of the deprecated method, so the function name in the report is that
// method's. The fixed sentence goes as the error and m_msg as the message, which leaves m_msg free
// to name a replacement. The method runs on afterwards, and later calls through this line print
// nothing.
#define WARN_DEPRECATED_MSG(m_msg)                                                                           \
    if (true) {                                                                                              \
        static bool warning_shown = false;                                                                   \
        if (!warning_shown) {                                                                                \
            ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                      \
                                      "This method has been deprecated and will be removed in the future.",  \
                                      m_msg, false, true);                                                   \
            warning_shown = true;                                                                            \
        }                                                                                                    \
    } else                                                                                                   \
        ((void)0)

// The report has to come before the trap, since nothing after the trap runs. FATAL is only part of
// the text; the call itself passes no flag that sets it apart from an ordinary error.
#define CRASH_COND(m_cond)                                                                                   \
    if (unlikely(m_cond)) {                                                                                  \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "FATAL: Condition \"" _STR(m_cond) "\" is true.");                         \
        GENERATE_TRAP();                                                                                     \
    } else                                                                                                   \
        ((void)0)
// Control does not come back from the trap, so no value to return is needed and the same form
// serves functions of every return type.
#define CRASH_NOW_MSG(m_msg)                                                                                 \
    if (true) {                                                                                              \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.",        \
                                  m_msg);                                                                    \
        GENERATE_TRAP();                                                                                     \
    } else                                                                                                   \
        ((void)0)

// As in the bindings' debug builds, which the stand-in stands for.
#define DEV_ASSERT(m_cond)                                                                                   \
    if (unlikely(!(m_cond))) {                                                                               \
        ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                          \
                                  "FATAL: DEV_ASSERT failed  \"" _STR(m_cond) "\" is false.");               \
        GENERATE_TRAP();                                                                                     \
    } else                                                                                                   \
        ((void)0)
