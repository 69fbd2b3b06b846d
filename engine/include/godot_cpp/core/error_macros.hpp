#pragma once

// The engine's error reporting. Every report is kept by the stand-in (the test kit reads them) instead of
// aborting; the FAIL forms return from the calling function as the engine's do.

#include <godot_cpp/core/defs.hpp>

namespace godot {

class String;

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
                      bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
                      bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
                      const char *p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
                      const char *p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error,
                      const String &p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error,
                      const String &p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index,
                            int64_t p_size, const char *p_index_str, const char *p_size_str,
                            const char *p_message = "", bool p_editor_notify = false, bool p_fatal = false);
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index,
                            int64_t p_size, const char *p_index_str, const char *p_size_str,
                            const String &p_message, bool p_editor_notify = false, bool p_fatal = false);

// Stand-in only: where the bindings dereference the null that the engine answers, the game crashes, and so
// do these. The index form first reports the engine's index error, to stderr as well.
[[noreturn]] void _standin_crash(const char *p_function);
[[noreturn]] void _standin_crash_bad_index(const char *p_function, int64_t p_index, int64_t p_size,
                                           const char *p_size_str);

} // namespace godot

#define _GDE_ERR(m_error) ::godot::_err_print_error(__FUNCTION__, __FILE__, __LINE__, m_error)
#define _GDE_ERR_MSG(m_error, m_msg)                                                                         \
    ::godot::_err_print_error(__FUNCTION__, __FILE__, __LINE__, m_error, m_msg)

#define ERR_FAIL_INDEX(m_index, m_size)                                                                      \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                  \
        ::godot::_err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, #m_index,         \
                                        #m_size);                                                            \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)                                                           \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                  \
        ::godot::_err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, #m_index,         \
                                        #m_size, m_msg);                                                     \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                                                          \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                  \
        ::godot::_err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, #m_index,         \
                                        #m_size);                                                            \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)
#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                               \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                  \
        ::godot::_err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, #m_index,         \
                                        #m_size, m_msg);                                                     \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)

#define ERR_FAIL_NULL(m_param)                                                                               \
    if (unlikely(m_param == nullptr)) {                                                                      \
        _GDE_ERR("Parameter \"" #m_param "\" is null.");                                                     \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
#define ERR_FAIL_NULL_MSG(m_param, m_msg)                                                                    \
    if (unlikely(m_param == nullptr)) {                                                                      \
        _GDE_ERR_MSG("Parameter \"" #m_param "\" is null.", m_msg);                                          \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
#define ERR_FAIL_NULL_V(m_param, m_retval)                                                                   \
    if (unlikely(m_param == nullptr)) {                                                                      \
        _GDE_ERR("Parameter \"" #m_param "\" is null.");                                                     \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)
#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)                                                        \
    if (unlikely(m_param == nullptr)) {                                                                      \
        _GDE_ERR_MSG("Parameter \"" #m_param "\" is null.", m_msg);                                          \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)

#define ERR_FAIL_COND(m_cond)                                                                                \
    if (unlikely(m_cond)) {                                                                                  \
        _GDE_ERR("Condition \"" #m_cond "\" is true.");                                                      \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
#define ERR_FAIL_COND_MSG(m_cond, m_msg)                                                                     \
    if (unlikely(m_cond)) {                                                                                  \
        _GDE_ERR_MSG("Condition \"" #m_cond "\" is true.", m_msg);                                           \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
#define ERR_FAIL_COND_V(m_cond, m_retval)                                                                    \
    if (unlikely(m_cond)) {                                                                                  \
        _GDE_ERR("Condition \"" #m_cond "\" is true. Returning: " #m_retval);                                \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)
#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                         \
    if (unlikely(m_cond)) {                                                                                  \
        _GDE_ERR_MSG("Condition \"" #m_cond "\" is true. Returning: " #m_retval, m_msg);                     \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)

#define ERR_CONTINUE(m_cond)                                                                                 \
    if (unlikely(m_cond)) {                                                                                  \
        _GDE_ERR("Condition \"" #m_cond "\" is true. Continuing.");                                          \
        continue;                                                                                            \
    } else                                                                                                   \
        ((void)0)
#define ERR_CONTINUE_MSG(m_cond, m_msg)                                                                      \
    if (unlikely(m_cond)) {                                                                                  \
        _GDE_ERR_MSG("Condition \"" #m_cond "\" is true. Continuing.", m_msg);                               \
        continue;                                                                                            \
    } else                                                                                                   \
        ((void)0)
#define ERR_BREAK(m_cond)                                                                                    \
    if (unlikely(m_cond)) {                                                                                  \
        _GDE_ERR("Condition \"" #m_cond "\" is true. Breaking.");                                            \
        break;                                                                                               \
    } else                                                                                                   \
        ((void)0)
#define ERR_BREAK_MSG(m_cond, m_msg)                                                                         \
    if (unlikely(m_cond)) {                                                                                  \
        _GDE_ERR_MSG("Condition \"" #m_cond "\" is true. Breaking.", m_msg);                                 \
        break;                                                                                               \
    } else                                                                                                   \
        ((void)0)

#define ERR_FAIL()                                                                                           \
    if (true) {                                                                                              \
        _GDE_ERR("Method/function failed.");                                                                 \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
#define ERR_FAIL_MSG(m_msg)                                                                                  \
    if (true) {                                                                                              \
        _GDE_ERR_MSG("Method/function failed.", m_msg);                                                      \
        return;                                                                                              \
    } else                                                                                                   \
        ((void)0)
#define ERR_FAIL_V(m_retval)                                                                                 \
    if (true) {                                                                                              \
        _GDE_ERR("Method/function failed. Returning: " #m_retval);                                           \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)
#define ERR_FAIL_V_MSG(m_retval, m_msg)                                                                      \
    if (true) {                                                                                              \
        _GDE_ERR_MSG("Method/function failed. Returning: " #m_retval, m_msg);                                \
        return m_retval;                                                                                     \
    } else                                                                                                   \
        ((void)0)

#define ERR_PRINT(m_msg) ::godot::_err_print_error(__FUNCTION__, __FILE__, __LINE__, m_msg)
#define ERR_PRINT_ONCE(m_msg) ERR_PRINT(m_msg)
#define WARN_PRINT(m_msg) ::godot::_err_print_error(__FUNCTION__, __FILE__, __LINE__, m_msg, false, true)
#define WARN_PRINT_ONCE(m_msg) WARN_PRINT(m_msg)
#define WARN_DEPRECATED_MSG(m_msg) WARN_PRINT(m_msg)

#define CRASH_COND(m_cond)                                                                                   \
    if (unlikely(m_cond)) {                                                                                  \
        _GDE_ERR("FATAL: Condition \"" #m_cond "\" is true.");                                               \
        __builtin_trap();                                                                                    \
    } else                                                                                                   \
        ((void)0)
#define CRASH_NOW_MSG(m_msg)                                                                                 \
    if (true) {                                                                                              \
        _GDE_ERR_MSG("FATAL: Method/function failed.", m_msg);                                               \
        __builtin_trap();                                                                                    \
    } else                                                                                                   \
        ((void)0)

#define DEV_ASSERT(m_cond) ((void)0)
