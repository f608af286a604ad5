#pragma once
// Counts the flushes to disk (xSync) that the database engine asks of its files, per thread: while a
// FlushCounter lives, every database handle opened goes through a file system that wraps the default one and
// counts them. A commit that waits for the disk asks for at least one on the thread that commits.
#include <cstdint>

namespace tavrel::test {

class FlushCounter {
public:
    FlushCounter();
    ~FlushCounter();
    FlushCounter(const FlushCounter&) = delete;
    FlushCounter& operator=(const FlushCounter&) = delete;

    // The flushes asked for on the calling thread so far, through any counter.
    static std::int64_t OnThisThread();
};

}  // namespace tavrel::test
