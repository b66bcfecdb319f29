// How many rows the next chunk of a long piece of work takes, from how long the last one took:
// a chunk that took twice the target time halves the next, one that took half of it doubles
// it. The next chunk grows at most to twice the last one's rows (one quick chunk, or a clock
// too coarse to see it, does not make the next huge) and always stays within the bounds. With
// no target the size stays where it started.
#pragma once

#include <chrono>

namespace addresscore {

class TimedChunkSize {
public:
    using Duration = std::chrono::steady_clock::duration;

    // `initial` and the bounds in rows: the largest at least 1, the smallest between 1 and the
    // largest.
    TimedChunkSize(int initial, int smallest, int largest, Duration target);

    int rows() const { return rows_; }
    // A chunk of `rows` rows took `took`.
    void Took(int rows, Duration took);

private:
    int largest_;
    int smallest_ = 1;
    int rows_ = 1;
    Duration target_;
};

}  // namespace addresscore
