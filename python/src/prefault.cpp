#include "prefault.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quillmarsh_python {

namespace {

constexpr std::size_t kWorthFrom = std::size_t{8} << 20;  // smaller results fault in quickly anyway
constexpr std::size_t kStep = std::size_t{2} << 20;
constexpr std::size_t kAhead = std::size_t{32} << 20;

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
constexpr bool kOffered = true;

// Backs the whole pages of [at, at + size); false where the system refuses.
bool populate(char* at, std::size_t size) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(at) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(at) + size) / page * page;
    return end <= first || madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
}
#else
constexpr bool kOffered = false;

bool populate(char*, std::size_t) { return false; }
#endif

}  // namespace

Prefaulter::Prefaulter(char* begin, std::size_t size) : begin_(begin), size_(size) {
    if (!kOffered || size < kWorthFrom) return;
    try {
        thread_ = std::thread(&Prefaulter::run, this);
    } catch (const std::system_error&) {
        // No thread to be had: the decoder takes its page faults itself.
    }
}

void Prefaulter::reached(std::size_t produced) {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> held(lock_);
        produced_ = produced;
    }
    moved_.notify_one();
}

void Prefaulter::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> held(lock_);
        stopping_ = true;
    }
    moved_.notify_one();
    thread_.join();
}

void Prefaulter::run() {
    std::size_t done = 0;
    while (done < size_) {
        std::size_t limit;
        {
            std::unique_lock<std::mutex> held(lock_);
            moved_.wait(held, [&] { return stopping_ || done < std::min(size_, produced_ + kAhead); });
            if (stopping_) return;
            limit = std::min(size_, produced_ + kAhead);
        }
        const std::size_t step = std::min(kStep, limit - done);
        if (!populate(begin_ + done, step)) return;
        done += step;
    }
}

}  // namespace quillmarsh_python
