#include "prefault.h"

#include <algorithm>
#include <system_error>

#include "system/memory.h"

namespace quillmarsh_python {

namespace {

constexpr std::size_t kWorthFrom = std::size_t{8} << 20;  // smaller results fault in quickly anyway
constexpr std::size_t kStep = qmsh::system::kLargePage;
constexpr std::size_t kAhead = std::size_t{32} << 20;

}  // namespace

Prefaulter::Prefaulter(char* begin, std::size_t size) : begin_(begin), size_(size) {
    if (size < kWorthFrom) return;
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
        // A system that offers no such call ends the thread at its first step.
        if (!qmsh::system::populate_pages(begin_ + done, step)) return;
        done += step;
    }
}

}  // namespace quillmarsh_python
