#include "engine/app/Parallel.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {

bool ThreadsAvailable() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return false;
#else
    return true;
#endif
}

namespace {

// Beyond a few blocks the start of each thread costs more than it saves on the pictures this
// is for (a few milliseconds of painting).
constexpr unsigned kMaxBlocks = 4;

unsigned Workers() {
    if (!ThreadsAvailable()) return 1;
    return std::max(1u, std::min(kMaxBlocks, std::thread::hardware_concurrency()));
}

}  // namespace

void ParallelBlocks(int count, int minBlock, const std::function<void(int begin, int end)>& work) {
    if (count <= 0) return;
    const int smallest = std::max(1, minBlock);
    const int blocks = std::max(1, std::min(static_cast<int>(Workers()), count / smallest));
    if (blocks == 1) {
        work(0, count);
        return;
    }
    auto begin = [&](int b) {
        return static_cast<int>(static_cast<long long>(count) * b / blocks);
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(blocks - 1));
    int inline_from = blocks;  // blocks from here on run on this thread
    for (int b = 1; b < blocks; ++b) {
        try {
            threads.emplace_back(work, begin(b), begin(b + 1));
        } catch (const std::system_error&) {
            inline_from = b;
            break;
        }
    }
    work(begin(0), begin(1));
    for (int b = inline_from; b < blocks; ++b)
        work(begin(b), begin(b + 1));
    for (std::thread& t : threads)
        t.join();
}

}  // namespace engine
