// Faulting in the pages of a fresh result ahead of the decoder that fills it, on a thread of its
// own: the first write into each page of a new buffer costs a page fault, and taken one by one
// inside the decoder they cost about as much as the decoding. The thread has the system back the
// pages (the project's populate_pages, which changes no byte, so the decoder may write meanwhile)
// while staying a bounded distance ahead of the bytes produced. Where the system offers no such
// call, the thread ends at its first step.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace quillmarsh_python {

class Prefaulter {
public:
    // Starts on the buffer [begin, begin + size) when it is large enough to gain from it.
    Prefaulter(char* begin, std::size_t size);
    ~Prefaulter() { stop(); }
    Prefaulter(const Prefaulter&) = delete;
    Prefaulter& operator=(const Prefaulter&) = delete;

    // The decoder has produced the buffer's first `produced` bytes.
    void reached(std::size_t produced);
    // Ends the thread (before the buffer moves or goes).
    void stop();

private:
    void run();

    char* begin_;
    std::size_t size_;
    std::mutex lock_;
    std::condition_variable moved_;
    std::size_t produced_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quillmarsh_python
