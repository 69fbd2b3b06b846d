/*
 * Collects errors, warnings and printed text in memory, where callers can read them back or clear
 * them, and optionally echoes them as they arrive. The engine's error functions all lead to
 * report, which picks the text and sends it to the error or warning list. One mutex guards the
 * lists and the echo flag. The crash functions write to stderr and abort, since a log held in
 * memory is lost with the process.
 */
#include "core/standin.hpp"

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace godot::standin {

namespace {

// The lists grow until the matching clear function is called; each holds its entries in the order
// they arrived.
struct Log {
    std::mutex mutex;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> prints;
    // OSKEL_ENGINE_ECHO in the environment echoes from the start, for debugging a test.
    bool echo = std::getenv("OSKEL_ENGINE_ECHO") != nullptr;
};

// Never destroyed, so that objects freed during static destruction can still report.
Log &log() {
    static Log *l = new Log;
    return *l;
}

} // namespace

// The echo is written while the lock is held, so echoed lines come out in the same order as the
// stored ones.
void log_error(const std::string &p_text) {
    Log &l = log();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.errors.push_back(p_text);
    if (l.echo) fprintf(stderr, "ERROR: %s\n", p_text.c_str());
}

void log_warning(const std::string &p_text) {
    Log &l = log();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.warnings.push_back(p_text);
    if (l.echo) fprintf(stderr, "WARNING: %s\n", p_text.c_str());
}

void log_print(const std::string &p_text) {
    Log &l = log();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.prints.push_back(p_text);
    if (l.echo) printf("%s\n", p_text.c_str());
}

// Goes into the log first, then to stderr whether or not echo is on.
void crash(const std::string &p_text) {
    log_error(p_text);
    fprintf(stderr, "FATAL: %s\n", p_text.c_str());
    fflush(stderr);
    std::abort();
}

// Returns a copy made while the lock is still held, so the caller can go through it while other
// threads keep logging. The two getters below do the same.
std::vector<std::string> errors() {
    std::lock_guard<std::mutex> lock(log().mutex);
    return log().errors;
}
std::vector<std::string> warnings() {
    std::lock_guard<std::mutex> lock(log().mutex);
    return log().warnings;
}
std::vector<std::string> prints() {
    std::lock_guard<std::mutex> lock(log().mutex);
    return log().prints;
}
void clear_errors() {
    std::lock_guard<std::mutex> lock(log().mutex);
    log().errors.clear();
}
void clear_warnings() {
    std::lock_guard<std::mutex> lock(log().mutex);
    log().warnings.clear();
}
void clear_prints() {
    std::lock_guard<std::mutex> lock(log().mutex);
    log().prints.clear();
}
void set_echo(bool p_echo) {
    std::lock_guard<std::mutex> lock(log().mutex);
    log().echo = p_echo;
}

std::string utf8(const String &p_string) {
    return p_string.utf8().get_data();
}

String from_utf8(const std::string &p_utf8) {
    return String::utf8(p_utf8.c_str(), int64_t(p_utf8.size()));
}

} // namespace godot::standin

namespace godot {

namespace {

void report(const std::string &p_error, const std::string &p_message, bool p_is_warning) {
    // The message says what went wrong in the caller's words; the condition text is the fallback.
    const std::string &text = p_message.empty() ? p_error : p_message;
    if (p_is_warning) {
        standin::log_warning(text);
    } else {
        standin::log_error(text);
    }
}

} // namespace

// The overloads differ only in which texts arrive as String and need converting. All drop the
// function, file and line, so the logged entry is the bare text.
void _err_print_error(const char *, const char *, int, const char *p_error, bool, bool p_is_warning) {
    report(p_error, "", p_is_warning);
}
void _err_print_error(const char *, const char *, int, const String &p_error, bool, bool p_is_warning) {
    report(standin::utf8(p_error), "", p_is_warning);
}
void _err_print_error(const char *, const char *, int, const char *p_error, const char *p_message, bool,
                      bool p_is_warning) {
    report(p_error, p_message, p_is_warning);
}
void _err_print_error(const char *, const char *, int, const String &p_error, const char *p_message, bool,
                      bool p_is_warning) {
    report(standin::utf8(p_error), p_message, p_is_warning);
}
void _err_print_error(const char *, const char *, int, const char *p_error, const String &p_message, bool,
                      bool p_is_warning) {
    report(p_error, standin::utf8(p_message), p_is_warning);
}
void _err_print_error(const char *, const char *, int, const String &p_error, const String &p_message, bool,
                      bool p_is_warning) {
    report(standin::utf8(p_error), standin::utf8(p_message), p_is_warning);
}

void _err_print_index_error(const char *, const char *, int, int64_t p_index, int64_t p_size,
                            const char *p_index_str, const char *p_size_str, const char *p_message, bool,
                            bool) {
    // For example, index 5 in a list of 3 gives "Index i = 5 is out of bounds (size = 3)." when
    // the expressions are i and size.
    std::string text = std::string("Index ") + p_index_str + " = " + std::to_string(p_index) +
                       " is out of bounds (" + p_size_str + " = " + std::to_string(p_size) + ").";
    // Here too a caller's message replaces the built text; a null message counts as empty.
    report(text, p_message ? p_message : "", false);
}
// Passing a const char * selects the overload above; passing the String on would call this one
// again. The converted text lives until that call returns.
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index,
                            int64_t p_size, const char *p_index_str, const char *p_size_str,
                            const String &p_message, bool p_editor_notify, bool p_fatal) {
    _err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str,
                           standin::utf8(p_message).c_str(), p_editor_notify, p_fatal);
}

// Writes straight to stderr and leaves no entry in the log.
void _standin_crash(const char *p_function) {
    fprintf(stderr, "CRASH: %s dereferenced the null the engine answered\n", p_function);
    std::abort();
}

void _standin_crash_bad_index(const char *p_function, int64_t p_index, int64_t p_size,
                              const char *p_size_str) {
    // Logged first so that the next line can read the finished text back as the newest error; with
    // echo on, it therefore appears twice on stderr.
    _err_print_index_error(p_function, __FILE__, __LINE__, p_index, p_size, "p_index", p_size_str);
    fprintf(stderr, "ERROR: %s\n", standin::errors().back().c_str());
    _standin_crash(p_function);
}

} // namespace godot
