#pragma once

// Counts every heap allocation of the process, so a benchmark can report how many its loop made: it reads
// heap_allocations() before and after the part it measures and reports the difference.
//
// All the replaceable forms of the global operator new and delete are replaced, and all of them allocate
// with malloc (posix_memalign when over-aligned) and release with free. A form left to the runtime would
// hand a block from one allocator to another, for example a sanitizer's nothrow new to this free, which
// AddressSanitizer aborts on.
//
// The replacements are definitions, so exactly one source file of each benchmark program includes this
// header; every bench/*.cpp is a program of its own.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace alloc_counter {

namespace {
std::atomic<int64_t> allocations{0};
} // namespace

// Heap allocations the process has made so far.
int64_t heap_allocations() {
    return allocations.load(std::memory_order_relaxed);
}

// Null when the memory is exhausted, as the nothrow forms must answer.
void *counted_alloc(std::size_t p_size, std::size_t p_align = alignof(std::max_align_t)) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (p_size == 0) p_size = 1;
    if (p_align <= alignof(std::max_align_t)) return std::malloc(p_size);
    void *block = nullptr;
    return posix_memalign(&block, p_align, p_size) == 0 ? block : nullptr;
}

// The throwing forms cannot throw (the programs build without exceptions), so exhaustion ends the program.
void *counted_alloc_or_abort(std::size_t p_size, std::size_t p_align = alignof(std::max_align_t)) {
    if (void *block = counted_alloc(p_size, p_align)) return block;
    std::abort();
}

} // namespace alloc_counter

void *operator new(std::size_t p_size) {
    return alloc_counter::counted_alloc_or_abort(p_size);
}
void *operator new[](std::size_t p_size) {
    return alloc_counter::counted_alloc_or_abort(p_size);
}
void *operator new(std::size_t p_size, std::align_val_t p_align) {
    return alloc_counter::counted_alloc_or_abort(p_size, std::size_t(p_align));
}
void *operator new[](std::size_t p_size, std::align_val_t p_align) {
    return alloc_counter::counted_alloc_or_abort(p_size, std::size_t(p_align));
}
void *operator new(std::size_t p_size, const std::nothrow_t &) noexcept {
    return alloc_counter::counted_alloc(p_size);
}
void *operator new[](std::size_t p_size, const std::nothrow_t &) noexcept {
    return alloc_counter::counted_alloc(p_size);
}
void *operator new(std::size_t p_size, std::align_val_t p_align, const std::nothrow_t &) noexcept {
    return alloc_counter::counted_alloc(p_size, std::size_t(p_align));
}
void *operator new[](std::size_t p_size, std::align_val_t p_align, const std::nothrow_t &) noexcept {
    return alloc_counter::counted_alloc(p_size, std::size_t(p_align));
}

void operator delete(void *p_block) noexcept {
    std::free(p_block);
}
void operator delete[](void *p_block) noexcept {
    std::free(p_block);
}
void operator delete(void *p_block, std::size_t) noexcept {
    std::free(p_block);
}
void operator delete[](void *p_block, std::size_t) noexcept {
    std::free(p_block);
}
void operator delete(void *p_block, std::align_val_t) noexcept {
    std::free(p_block);
}
void operator delete[](void *p_block, std::align_val_t) noexcept {
    std::free(p_block);
}
void operator delete(void *p_block, std::size_t, std::align_val_t) noexcept {
    std::free(p_block);
}
void operator delete[](void *p_block, std::size_t, std::align_val_t) noexcept {
    std::free(p_block);
}
void operator delete(void *p_block, const std::nothrow_t &) noexcept {
    std::free(p_block);
}
void operator delete[](void *p_block, const std::nothrow_t &) noexcept {
    std::free(p_block);
}
void operator delete(void *p_block, std::align_val_t, const std::nothrow_t &) noexcept {
    std::free(p_block);
}
void operator delete[](void *p_block, std::align_val_t, const std::nothrow_t &) noexcept {
    std::free(p_block);
}
