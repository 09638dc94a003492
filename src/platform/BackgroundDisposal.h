#pragma once

// Large structures freed on a background thread, so that whoever drops one (a user opening
// another project) does not wait for its destructors. What is handed over must be reached
// by nothing else: the caller gives up its ownership and every pointer into it. Everything
// handed over is freed, in order, by one thread; the program's exit waits for it.

#include <memory>
#include <type_traits>
#include <utility>

namespace BackgroundDisposal {

class Held
{
public:
    virtual ~Held() = default;
};

// Takes `held` and frees it on the disposal thread.
void handOver(std::unique_ptr<Held> held);

// Takes `value` (moved from) and frees it on the disposal thread.
template <typename T> void handOver(T &&value)
{
    static_assert(!std::is_lvalue_reference<T>::value, "hand over by move");
    struct Box : Held
    {
        explicit Box(T &&v) : value(std::move(v)) {}
        T value;
    };
    handOver(std::unique_ptr<Held>(std::make_unique<Box>(std::move(value))));
}

// Returns once everything handed over so far is freed.
void waitUntilIdle();

// True on the disposal thread, in the destructors of what it frees.
bool onDisposalThread();

// How many structures were handed over since the program started.
unsigned long long handedOverCount();

} // namespace BackgroundDisposal
