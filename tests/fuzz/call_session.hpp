#pragma once

// CallSession: runs one fuzz input as a program of calls, as a hostile or careless script would make them.
// Each operation starts with an Op byte:
//   call     a live (or freed) object of the pool, one of its class's bound methods, an argument count
//            byte (0xF0 | n passes n arguments, anything else the declared count), then the arguments;
//   make     an extension class or an engine helper (canvas item, texture, plain object, script-like
//            object), added to the pool;
//   static   one static method of any class, with arguments;
//   drop     an object of the pool: a plain object is freed and stays in the pool as a freed object, a
//            reference is let go;
//   frame    the engine's process frame moves on;
//   property a property read or write through the bound getter or setter.
// Classes, methods and properties come from the class database listing, so every class registered joins
// by itself. After every operation the validators run; the first that fails ends the program.
//
// Bounds: MAX_OPS operations per input and MAX_OBJECTS objects in the pool keep one input to a few
// milliseconds; the ValuePool bounds every argument.

#include "byte_source.hpp"
#include "value_pool.hpp"

#include "kit/call.hpp"
#include "kit/classes.hpp"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace fuzz {

enum Op : uint8_t {
    OP_CALL = 0, // 0, 1 and 2: calls are the common operation
    OP_MAKE = 3,
    OP_STATIC = 4,
    OP_DROP = 5,
    OP_FRAME = 6,
    OP_PROPERTY = 7,
    OP_COUNT = 8,
};
// An argument count byte at or above this passes (byte & 0x0F) arguments, whatever the method declares.
constexpr uint8_t EXPLICIT_ARGC = 0xF0;

// What the class database offers a program, listed once per process after the library has started.
struct Listing {
    struct StaticMethod {
        std::string class_name;
        kit::MethodRow method;
    };
    std::vector<std::string> makeable; // extension classes in registration order, then the engine helpers
    std::vector<StaticMethod> statics;
    std::map<std::string, std::vector<kit::MethodRow>> methods;      // per class, with extension bases
    std::map<std::string, std::vector<kit::PropertyRow>> properties; // per class, with extension bases
    std::vector<godot::String> words;
};
const Listing &listing();

class CallSession {
public:
    static constexpr size_t MAX_OPS = 48;
    static constexpr size_t MAX_OBJECTS = 32;

    // Starts the library on first use and makes the pool's first objects. A trace stream receives every
    // operation, before it runs, in the text form that the corpus is written in.
    explicit CallSession(FILE *p_trace = nullptr);
    // Frees what the program made, resets the process-wide state it changed and validates once more; the
    // destructor does it when no one has.
    void finish();
    ~CallSession() { finish(); }
    CallSession(const CallSession &) = delete;
    CallSession &operator=(const CallSession &) = delete;

    // Runs one operation; false once the program has ended (a validator failed or MAX_OPS ran).
    bool step(ByteSource &p_in);
    const std::string &failure() const { return failure_; }
    size_t ops() const { return ops_; }

    // For the text form: the pool and the listing entries an operation would pick.
    const ValuePool &pool() const { return pool_; }
    const std::vector<kit::MethodRow> &methods_of_object(size_t p_object) const;
    const std::vector<kit::PropertyRow> &properties_of_object(size_t p_object) const;

private:
    ValuePool pool_;
    std::vector<bool> owned_plain_; // per pool object: a plain object this program made and must free
    FILE *trace_;
    std::string line_;
    size_t ops_ = 0;
    bool finished_ = false;
    std::string failure_;

    void add_object(const godot::Variant &p_object, bool p_owned_plain);
    std::vector<godot::Variant> arguments(ByteSource &p_in, const kit::MethodRow &p_method,
                                          const godot::Variant &p_self);
    void call(ByteSource &p_in);
    void call_static(ByteSource &p_in);
    void make(ByteSource &p_in);
    void drop(ByteSource &p_in);
    void property(ByteSource &p_in);
    // Keeps the result for later arguments, and an object it holds in the pool; the trace shows a refusal.
    void finish_call(const kit::CallResult &p_result);
    void flush_trace();
    void validate();
};

// Runs a whole input; the failure text, empty when every validator held after every operation.
std::string run_program(const uint8_t *p_data, size_t p_size, FILE *p_trace = nullptr);

} // namespace fuzz
