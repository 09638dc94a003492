#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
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
