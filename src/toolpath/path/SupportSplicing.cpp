#include "PathHelper.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace toolpath {

namespace {

double distanceXY(const ToolpathPoint &a, const ToolpathPoint &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Several stretches at one edge: the pair that runs over the path's start when there is one,
// else the outermost indices.
void mergeRanges(std::vector<int> &range)
{
    if (range.size() <= 2)
        return;
    int wrapFirst = -1;
    int wrapLast = -1;
    bool wraps = false;
    for (size_t i = 0; i + 1 < range.size(); i += 2) {
        if (range[i] > range[i + 1]) {
            wrapFirst = wraps ? std::max(wrapFirst, range[i]) : range[i];
            wrapLast = wraps ? std::min(wrapLast, range[i + 1]) : range[i + 1];
            wraps = true;
        }
    }
    if (wraps) {
        range = {wrapFirst, wrapLast};
    } else {
        const auto [low, high] = std::minmax_element(range.begin(), range.end());
        range = {*low, *high};
    }
}

// A closed path turned to start at vertex s; each position keeps the move kind that was there.
std::vector<ToolpathPoint> turned(const std::vector<ToolpathPoint> &path, int s, bool closed)
{
    const int n = int(path.size());
    const int m = closed ? n - 1 : n;
    std::vector<ToolpathPoint> out;
    out.reserve(path.size());
    for (int i = s; i < m; ++i)
        out.push_back(path[size_t(i)]);
    for (int i = 0; i < s; ++i)
        out.push_back(path[size_t(i)]);
    if (closed)
        out.push_back(out.front());
    for (size_t i = 0; i < out.size(); ++i)
        out[i].kind = path[i].kind;
    return out;
}

} // namespace

std::vector<ToolpathPoint> PathHelper::splitAtSupports(std::vector<ToolpathPoint> path,
                                                       std::int32_t stretchMode,
                                                       std::int32_t depth) const
{
    // One pass per turn of the path; the turns are bounded, so is the loop.
    for (;;) {
        const int n = int(path.size());
        if (n == 0)
            return path;
        std::map<int, std::vector<ToolpathPoint>> stretches;
        std::map<int, std::vector<int>> ranges;
        std::vector<int> indices;
        for (const std::unique_ptr<PathSupport> &support : supports) {
            if (!support)
                continue;
            std::vector<ToolpathPoint> stretch;
            int closest = -1;
            int first = -1;
            int last = -1;
            const bool found =
                stretchMode >= 0
                    ? support->raisedStretch(path, stretch, closest, first, last, stretchMode)
                    : support->bridgeStretch(path, stretch, closest, first, last);
            if (!found || closest < 0 || closest >= n)
                continue;
            indices.push_back(closest);
            const auto stored = stretches.find(closest);
            if (stored != stretches.end()) {
                std::vector<ToolpathPoint> &kept = stored->second;
                if (kept.empty() || stretch.empty())
                    continue;
                if (distanceXY(kept.front(), stretch.front()) <=
                    distanceXY(kept.back(), stretch.front()))
                    kept.insert(kept.begin(), stretch.begin(), stretch.end());
                else
                    kept.insert(kept.end(), stretch.begin(), stretch.end());
            } else {
                stretches.emplace(closest, std::move(stretch));
            }
            std::vector<int> &range = ranges[closest];
            if (first >= 0)
                range.push_back(first);
            if (last >= 0)
                range.push_back(last);
        }
        if (stretches.empty())
            return path;
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        for (auto &entry : ranges)
            mergeRanges(entry.second);

        // A stretch over the start of the path: turn the path to start after it and split
        // the turned path again.
        int start = -1;
        for (const auto &entry : ranges) {
            const std::vector<int> &range = entry.second;
            if (range.size() == 2 && range[0] > range[1]) {
                const int s = range[1] == 0 ? 1 : range[1];
                start = start < 0 ? s : std::min(start, s);
            }
        }
        if (start >= 0) {
            if (depth > 10 || start >= n)
                return path;
            const ToolpathPoint &a = path.front();
            const ToolpathPoint &b = path.back();
            const bool closed = n >= 2 && std::abs(a.x - b.x) < 0.001 &&
                                std::abs(a.y - b.y) < 0.001 && std::abs(a.z - b.z) < 0.001;
            if (start >= (closed ? n - 1 : n))
                return path;
            path = turned(path, start, closed);
            ++depth;
            continue;
        }

        std::vector<int> order;
        for (const int index : indices)
            if (ranges[index].size() >= 2)
                order.push_back(index);
        std::sort(order.begin(), order.end(), [&](int x, int y) {
            const std::vector<int> &rx = ranges[x];
            const std::vector<int> &ry = ranges[y];
            return std::make_pair(rx[0], rx[1]) < std::make_pair(ry[0], ry[1]);
        });
        std::vector<ToolpathPoint> result;
        result.reserve(path.size());
        int p = 0;
        for (const int index : order) {
            const int first = ranges[index][0];
            const int last = ranges[index][1];
            if (p <= first && first < n)
                result.insert(result.end(), path.begin() + p, path.begin() + first + 1);
            const auto stretch = stretches.find(index);
            if (stretch != stretches.end())
                result.insert(result.end(), stretch->second.begin(), stretch->second.end());
            p = std::min(last, n);
        }
        if (p < n)
            result.insert(result.end(), path.begin() + p, path.end());
        return result.empty() ? path : result;
    }
}

} // namespace toolpath
