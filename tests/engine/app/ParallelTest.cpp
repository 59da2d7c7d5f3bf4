#include "engine/app/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// Every item is worked on exactly once, in blocks that cover the range without gaps, whatever
// the count and the smallest block.
TEST(ParallelBlocks, CoversEveryItemOnce) {
    struct Case {
        int count, minBlock;
    };
    for (Case c :
         {Case{0, 1}, Case{1, 64}, Case{63, 64}, Case{960, 64}, Case{1001, 1}, Case{7, 0}}) {
        std::vector<std::atomic<int>> seen(static_cast<size_t>(c.count));
        std::atomic<int> blocks{0};
        engine::ParallelBlocks(c.count, c.minBlock, [&](int begin, int end) {
            EXPECT_LT(begin, end);
            ++blocks;
            for (int i = begin; i < end; ++i)
                ++seen[static_cast<size_t>(i)];
        });
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(seen[static_cast<size_t>(i)].load(), 1) << c.count << " item " << i;
        EXPECT_EQ(blocks.load() == 0, c.count == 0) << c.count;
        if (c.minBlock > 0) {
            EXPECT_LE(blocks.load(), std::max(1, c.count / c.minBlock));
        }
    }
}

}  // namespace
