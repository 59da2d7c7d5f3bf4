#pragma once
#include <functional>

namespace engine {

// Splits [0, count) into contiguous blocks of at least `minBlock` items and runs `work(begin,
// end)` on each, the calling thread taking the first block and other threads the rest; returns
// when every block is done. For pure work that writes only its own items (painting rows of a
// picture): the result is the same whatever the number of blocks. Where the platform has no
// threads (a browser page without them), or a thread cannot be started, the blocks run one
// after another on the calling thread.
void ParallelBlocks(int count, int minBlock, const std::function<void(int begin, int end)>& work);

// Whether this platform runs work on other threads at all (a browser page may not).
bool ThreadsAvailable();

}  // namespace engine
