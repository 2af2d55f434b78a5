#pragma once

// Blocks on an audio thread of their own, watched for allocations, while
// the calling thread takes its turns as a host's main thread would:
//
//   const CWatchedRun run = runWatchedBlocks(blocks, [&](int64_t) { w.processBlock(block); },
//                                            [&] { w.runMainThreadTurn(); });
//   EXPECT_EQ(run.allocations, 0);

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "Platform/CThreadRole.h"
#include "Support/CAllocationWatch.h"

namespace orv::test {

struct CWatchedRun {
  // Made by the blocks; -1 where the watch is not available.
  int64_t allocations = -1;
  int64_t turns = 0;
};

// block(n) for n = 0 … blocks - 1 on the audio thread; turn() on the
// calling thread every interval until the blocks are done.
template <class Block, class Turn>
CWatchedRun runWatchedBlocks(int64_t blocks, Block&& block, Turn&& turn,
                             std::chrono::milliseconds interval = std::chrono::milliseconds(5)) {
  CAllocationWatch watch;
  std::atomic<bool> done{false};
  std::thread audio([&] {
    plat::CAudioThreadScope audioThread;
    CAllocationWatch::watchThread(true);
    for (int64_t n = 0; n < blocks; ++n)
      block(n);
    CAllocationWatch::watchThread(false);
    done.store(true);
  });
  CWatchedRun run;
  while (!done.load()) {
    turn();
    ++run.turns;
    std::this_thread::sleep_for(interval);
  }
  audio.join();
  run.allocations = watch.threadCount();
  return run;
}

} // namespace orv::test
