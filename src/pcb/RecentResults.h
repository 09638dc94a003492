#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// Inputs are matched bit for bit: a memo must not stand for different numbers that compare
// equal.
template <typename T> bool sameBits(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
template <typename T> bool sameBits(const std::vector<T> &a, const std::vector<T> &b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The last few results of a costly pass, each held by the input it was made from, most recent
// first; the oldest is dropped past Capacity. One thread at a time (callers on several hold a
// lock round each call).
template <typename Input, typename Result, std::size_t Capacity> class RecentResults
{
public:
    // The result kept for input, now the most recent; null, and counted as made, when none is.
    const Result *find(const Input &input)
    {
        for (std::size_t k = 0; k < kept_.size(); ++k)
            if (kept_[k].first == input) {
                std::rotate(kept_.begin(), kept_.begin() + std::ptrdiff_t(k),
                            kept_.begin() + std::ptrdiff_t(k) + 1);
                return &kept_.front().second;
            }
        ++made_;
        return nullptr;
    }
    // Replaces what is kept for the same input: two passes over one input made side by side
    // leave one result, not two that push another out.
    const Result &keep(Input input, Result result)
    {
        kept_.erase(std::remove_if(kept_.begin(), kept_.end(),
                                   [&](const auto &k) { return k.first == input; }),
                    kept_.end());
        kept_.emplace(kept_.begin(), std::move(input), std::move(result));
        if (kept_.size() > Capacity)
            kept_.pop_back();
        return kept_.front().second;
    }
    // How many times find had nothing kept.
    int made() const { return made_; }
    // Lets every result go with its input: they were of a scene that is gone.
    void clear() { kept_.clear(); }
    std::size_t size() const { return kept_.size(); }

private:
    std::vector<std::pair<Input, Result>> kept_;
    int made_ = 0;
};

// Recent results that the window thread and jobs share: every use holds the lock, the pass
// itself runs outside it. A forget (the board went) empties it and is counted, so a pass begun
// before it keeps nothing of the board that went.
template <typename Input, typename Result, std::size_t Capacity> class SharedRecentResults
{
public:
    // A copy of what is kept for input, or none; since is the forget count to hand to keep.
    std::optional<Result> find(const Input &input, std::uint64_t &since)
    {
        const std::lock_guard<std::mutex> held(lock_);
        since = forgets_;
        if (const Result *kept = recent_.find(input))
            return *kept;
        return std::nullopt;
    }
    // Keeps result for input, in place of one kept for the same input, unless a forget came
    // after the find that gave since; false when one did.
    bool keep(Input input, Result result, std::uint64_t since)
    {
        const std::lock_guard<std::mutex> held(lock_);
        if (forgets_ != since)
            return false;
        recent_.keep(std::move(input), std::move(result));
        return true;
    }
    void forget()
    {
        const std::lock_guard<std::mutex> held(lock_);
        recent_.clear();
        ++forgets_;
    }
    std::size_t size() const
    {
        const std::lock_guard<std::mutex> held(lock_);
        return recent_.size();
    }

private:
    mutable std::mutex lock_;
    RecentResults<Input, Result, Capacity> recent_;
    std::uint64_t forgets_ = 0;
};
