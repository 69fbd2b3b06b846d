#include "frame/sampler.hpp"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace oskel {

namespace {

constexpr int64_t MICROS_PER_SECOND = 1000000;

int sample_signal() {
    return SIGRTMIN + 3;
}

// The handler runs on the script thread itself, between any two of its instructions. The counter is a
// lock-free atomic: the handler publishes a sample by storing the new count with release order after the
// buffer word, and the reader loads the count with acquire order before reading the words, so neither the
// compiler nor the processor can reorder the buffer access past the count.
std::atomic<int32_t> sample_count{0};
std::atomic<int32_t> sample_phase{0};
uint64_t sample_buffer[SAMPLE_CAPACITY];

bool sampling_active = false;
timer_t sample_timer;

static_assert(std::atomic<int32_t>::is_always_lock_free, "the signal handler needs a lock-free counter");

uint64_t interrupted_address(const void *p_context) {
    const ucontext_t *context = static_cast<const ucontext_t *>(p_context);
    return static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]);
}

// One bounds test, one store, one increment; no call that could take a lock or allocate.
void on_sample_signal(int, siginfo_t *, void *p_context) {
    const int32_t n = sample_count.load(std::memory_order_relaxed);
    if (n >= SAMPLE_CAPACITY) return;
    const uint64_t phase = static_cast<uint8_t>(sample_phase.load(std::memory_order_relaxed));
    sample_buffer[n] = (phase << 56) | (interrupted_address(p_context) & SAMPLE_ADDRESS_MASK);
    sample_count.store(n + 1, std::memory_order_release);
}

void install_sample_handler() {
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = on_sample_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(sample_signal(), &action, nullptr);
}

std::string format_key(const char *p_format, const char *p_prefix, const char *p_module, const char *p_tail) {
    const int length = std::snprintf(nullptr, 0, p_format, p_prefix, p_module, p_tail);
    std::string key(static_cast<size_t>(std::max(length, 0)), '\0');
    std::snprintf(key.data(), key.size() + 1, p_format, p_prefix, p_module, p_tail);
    return key;
}

} // namespace

void set_sample_phase(int64_t p_phase) {
    sample_phase.store(static_cast<int32_t>(p_phase), std::memory_order_relaxed);
}

void start_sampling(int64_t p_interval_us) {
    if (sampling_active) return;
    // A zero interval would arm nothing and a negative one is refused by the timer; either way no sample
    // would ever arrive, so the sampler must stay stopped for a later valid start.
    if (p_interval_us <= 0) return;

    install_sample_handler();

    clockid_t clock = CLOCK_THREAD_CPUTIME_ID;
    pthread_getcpuclockid(pthread_self(), &clock);

    struct sigevent event;
    std::memset(&event, 0, sizeof(event));
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = sample_signal();
    // glibc spells the thread-id member of the notification only through its union.
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    timer_t timer;
    if (timer_create(clock, &event, &timer) != 0) return;

    // Whole seconds go to tv_sec so intervals of a second or more are armed instead of refused.
    struct itimerspec interval;
    interval.it_value.tv_sec = static_cast<time_t>(p_interval_us / MICROS_PER_SECOND);
    interval.it_value.tv_nsec = static_cast<long>((p_interval_us % MICROS_PER_SECOND) * 1000);
    interval.it_interval = interval.it_value;
    if (timer_settime(timer, 0, &interval, nullptr) != 0) {
        timer_delete(timer);
        return;
    }

    sample_timer = timer;
    sampling_active = true;
    sample_count.store(0, std::memory_order_release);
}

void stop_sampling() {
    if (!sampling_active) return;
    timer_delete(sample_timer);
    sampling_active = false;
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(sample_signal(), &action, nullptr);
}

bool sampling_running() {
    return sampling_active;
}

int32_t pending_sample_count() {
    return sample_count.load(std::memory_order_acquire);
}

// Module paths and symbol names may hold UTF-8; a cut through a sequence would make the engine's string
// parser reject the key.
void cut_sample_key(std::string &r_key) {
    if (r_key.size() <= SAMPLE_KEY_MAX) return;
    size_t cut = SAMPLE_KEY_MAX;
    while (cut > 0 && (static_cast<unsigned char>(r_key[cut]) & 0xC0) == 0x80) cut--;
    r_key.resize(cut);
}

std::string sample_key(uint64_t p_sample) {
    char prefix[16];
    std::snprintf(prefix, sizeof(prefix), "p%d|", static_cast<int>(p_sample >> 56));
    const uint64_t address = p_sample & SAMPLE_ADDRESS_MASK;

    std::string key;
    Dl_info info;
    if (address != 0 && dladdr(reinterpret_cast<void *>(address), &info) != 0 && info.dli_fname != nullptr) {
        const char *slash = std::strrchr(info.dli_fname, '/');
        const char *base = slash != nullptr ? slash + 1 : info.dli_fname;
        if (info.dli_sname != nullptr) {
            key = format_key("%s%s:%s", prefix, base, info.dli_sname);
        } else {
            char offset[24];
            std::snprintf(offset, sizeof(offset), "%" PRIx64,
                          address - static_cast<uint64_t>(reinterpret_cast<uintptr_t>(info.dli_fbase)));
            key = format_key("%s%s+0x%s", prefix, base, offset);
        }
    } else {
        char hex[24];
        std::snprintf(hex, sizeof(hex), "%" PRIx64, address);
        key = format_key("%s%s+0x%s", prefix, "?", hex);
    }
    cut_sample_key(key);
    return key;
}

std::vector<std::pair<std::string, int64_t>> take_sample_histogram() {
    std::vector<std::pair<std::string, int64_t>> histogram;
    const int32_t n = sample_count.load(std::memory_order_acquire);
    if (n < 1) {
        sample_count.store(0, std::memory_order_release);
        return histogram;
    }

    // The handler only writes at index n or beyond while this runs, so the first n words can be sorted in
    // place: equal words then sit together and each distinct address is looked up once.
    std::sort(sample_buffer, sample_buffer + n);
    std::vector<std::pair<std::string, int64_t>> per_word;
    for (int32_t i = 0; i < n;) {
        int32_t end = i + 1;
        while (end < n && sample_buffer[end] == sample_buffer[i]) end++;
        per_word.emplace_back(sample_key(sample_buffer[i]), end - i);
        i = end;
    }

    // Different addresses can share a key (same symbol), so merge after sorting by key.
    std::sort(per_word.begin(), per_word.end(),
              [](const auto &p_a, const auto &p_b) { return p_a.first < p_b.first; });
    for (auto &entry : per_word) {
        if (!histogram.empty() && histogram.back().first == entry.first) {
            histogram.back().second += entry.second;
        } else {
            histogram.push_back(std::move(entry));
        }
    }
    sample_count.store(0, std::memory_order_release);
    return histogram;
}

} // namespace oskel
