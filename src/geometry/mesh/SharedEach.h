#pragma once

// Stages of work run on a pool's workers and on the thread that waits for them.

#include "ThreadPool.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace geometry {

// The check for a stage nobody watches or stops. Not an empty function: with one, finish waits
// without polling and a failure on the waiting thread is taken differently.
inline void noCheck(double) {}

// Waits for the futures in order, telling check the progress from `from` to `to`, and asking
// it again while one is not ready: a task may sit behind others in the pool's queue.
void awaitEach(std::vector<std::future<void>> &futures, const std::function<void(double)> &check,
               double from, double to);

// task(k) for every k below count, taken in order by the pool's workers and by the thread
// that waits for them, which would otherwise only wait: it is one more worker for them. The
// helpers posted for it may reach the front of the pool's queue only after other work; the
// waiting thread waits only for the tasks begun, not for helpers that have not started (they
// find nothing left and return).
class SharedEach
{
public:
    SharedEach(geometry::ThreadPool &pool, std::size_t count,
               std::function<void(std::size_t)> task);
    SharedEach(const SharedEach &) = delete;
    SharedEach &operator=(const SharedEach &) = delete;
    // After a throw: the tasks not yet begun are skipped, the others waited for.
    ~SharedEach();

    // Takes tasks here until none is left, telling check the progress from `from` to `to`,
    // then waits for the tasks the workers have begun, asking check (with `to`) meanwhile,
    // and rethrows the first failure.
    void finish(const std::function<void(double)> &check, double from, double to);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// How many pieces of `size` (the last one shorter) [0, count) is cut into; a size of 0 is one
// piece of it all.
std::size_t piecesOf(std::size_t count, std::size_t size);

// task(piece, first, last) for each piece [first, last) of [0, count) that piecesOf counts,
// run as SharedEach runs its tasks: what each piece gathers, read by piece number, is in the
// range's order.
void eachPiece(geometry::ThreadPool &pool, std::size_t count, std::size_t size,
               const std::function<void(std::size_t, std::size_t, std::size_t)> &task,
               const std::function<void(double)> &check, double from, double to);

// each(i) for every i of [0, count), `size` to a task as eachPiece cuts them, asking no Stop.
template <typename Each>
void eachIndexInPieces(geometry::ThreadPool &pool, std::size_t count, std::size_t size,
                       const Each &each)
{
    eachPiece(
        pool, count, size,
        [&each](std::size_t, std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i)
                each(i);
        },
        noCheck, 0.0, 0.0);
}

} // namespace geometry
