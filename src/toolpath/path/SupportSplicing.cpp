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

// One support's stretch: it leaves the path after vertex first and rejoins it before vertex
// last; its first and last points lie on the path at the path's own height.
struct Lift
{
    int first;
    int last;
    std::vector<ToolpathPoint> points;
};

// Path length from the path's start to a point on the step that starts at vertex k.
double stationOf(const std::vector<double> &stations, const std::vector<ToolpathPoint> &path, int k,
                 const ToolpathPoint &p)
{
    return stations[size_t(k)] + distanceXY(path[size_t(k)], p);
}

// Two lifts whose footprints overlap along the path, as one: flat at the higher top over both,
// rising at the start of the one and coming down at the end of the other. Splicing them one
// after the other would cut back through both tabs at the path's depth.
Lift unite(const Lift &a, const Lift &b, const std::vector<double> &stations,
           const std::vector<ToolpathPoint> &path, std::int32_t stretchMode)
{
    const bool bEndsLater = stationOf(stations, path, b.last - 1, b.points.back()) >
                            stationOf(stations, path, a.last - 1, a.points.back());
    const Lift &ending = bEndsLater ? b : a;
    double top = a.points.front().z;
    for (const Lift *lift : {&a, &b})
        for (const ToolpathPoint &p : lift->points)
            top = std::max(top, p.z);
    const std::int32_t over = stretchMode >= 0 ? kCutMoveKind : kTravelMoveKind;
    const ToolpathPoint &start = a.points.front();
    const ToolpathPoint &end = ending.points.back();
    Lift united{a.first, ending.last, {}};
    united.points.push_back(toolpathPoint(start.x, start.y, start.z, kCutMoveKind));
    united.points.push_back(toolpathPoint(start.x, start.y, top, over));
    for (int k = a.first + 1; k < ending.last; ++k) {
        const ToolpathPoint &p = path[size_t(k)];
        united.points.push_back(toolpathPoint(p.x, p.y, std::max(top, p.z), over));
    }
    united.points.push_back(toolpathPoint(end.x, end.y, top, over));
    united.points.push_back(toolpathPoint(end.x, end.y, end.z, kCutMoveKind));
    return united;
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
        // Per closest edge: whether its first stretch was empty, which bars any further one.
        std::map<int, bool> emptyAt;
        std::map<int, std::vector<int>> ranges;
        std::vector<Lift> lifts;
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
            const auto stored = emptyAt.find(closest);
            if (stored != emptyAt.end()) {
                if (stored->second || stretch.empty())
                    continue;
            } else {
                emptyAt.emplace(closest, stretch.empty());
            }
            if (first >= 0 && last > first && last < n && !stretch.empty())
                lifts.push_back({first, last, std::move(stretch)});
            std::vector<int> &range = ranges[closest];
            if (first >= 0)
                range.push_back(first);
            if (last >= 0)
                range.push_back(last);
        }
        if (emptyAt.empty())
            return path;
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

        // Splice in path order; lifts whose footprints overlap become one.
        std::vector<double> stations(size_t(n), 0.0);
        for (int i = 1; i < n; ++i)
            stations[size_t(i)] =
                stations[size_t(i - 1)] + distanceXY(path[size_t(i - 1)], path[size_t(i)]);
        const auto startOf = [&](const Lift &lift) {
            return stationOf(stations, path, lift.first, lift.points.front());
        };
        const auto endOf = [&](const Lift &lift) {
            return stationOf(stations, path, lift.last - 1, lift.points.back());
        };
        std::stable_sort(lifts.begin(), lifts.end(),
                         [&](const Lift &x, const Lift &y) { return startOf(x) < startOf(y); });
        std::vector<Lift> ordered;
        for (Lift &lift : lifts) {
            if (!ordered.empty() && startOf(lift) < endOf(ordered.back()))
                ordered.back() = unite(ordered.back(), lift, stations, path, stretchMode);
            else
                ordered.push_back(std::move(lift));
        }
        std::vector<ToolpathPoint> result;
        result.reserve(path.size());
        int p = 0;
        for (const Lift &lift : ordered) {
            if (p <= lift.first)
                result.insert(result.end(), path.begin() + p, path.begin() + lift.first + 1);
            result.insert(result.end(), lift.points.begin(), lift.points.end());
            p = lift.last;
        }
        if (p < n)
            result.insert(result.end(), path.begin() + p, path.end());
        return result.empty() ? path : result;
    }
}

} // namespace toolpath
