#include "internal/MergeSlabs.h"

#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

namespace pcbmerge {

void eachOn(geometry::ThreadPool *pool, std::size_t count,
            const std::function<void(std::size_t)> &task, const std::function<void(double)> &check,
            double at)
{
    if (pool) {
        geometry::SharedEach(*pool, count, task).finish(check, at, at);
        return;
    }
    for (std::size_t k = 0; k < count; ++k)
        task(k);
}

MergeSlabs::MergeSlabs(SlabSamples samples, std::size_t perSlab, double gridScale)
    : grid_(gridScale)
{
    const double low = samples.low_;
    const double high = samples.high_;
    std::vector<double> &ys = samples.kept_;
    std::sort(ys.begin(), ys.end());
    const std::size_t step = std::max<std::size_t>(1, perSlab / samples.stride_);
    // Cut lines on the clipper's grid, so both sides of a cut see the same coordinates.
    lines_.push_back(std::floor(low * gridScale) / gridScale);
    for (std::size_t k = step; k < ys.size(); k += step) {
        const double line = std::round(ys[k] * gridScale) / gridScale;
        if (line > lines_.back())
            lines_.push_back(line);
    }
    const double top = std::ceil(high * gridScale) / gridScale;
    if (top > lines_.back())
        lines_.push_back(top);
    else if (lines_.size() > 1)
        lines_.back() = std::max(lines_.back(), top) + 1.0 / gridScale;
    else
        // Every value on one grid line (a layer's shapes all at one x): one slab a grid step
        // high, where moving the only line up left none.
        lines_.push_back(lines_.back() + 1.0 / gridScale);
    count_ = static_cast<int>(lines_.size()) - 1;
}

template <bool Across> std::vector<Clip::PathsD> MergeSlabs::split(const Clip::PathsD &paths) const
{
    // The coordinate the slabs are measured along, the other one, and a point of both.
    const auto along = [](const Clip::PointD &p) { return Across ? p.x : p.y; };
    const auto side = [](const Clip::PointD &p) { return Across ? p.y : p.x; };
    const auto point = [](double s, double a) {
        return Across ? Clip::PointD{a, s} : Clip::PointD{s, a};
    };
    std::vector<Clip::PathsD> parts(static_cast<std::size_t>(count_));
    std::vector<Clip::PathD> open(static_cast<std::size_t>(count_));
    std::vector<int> touched;
    for (const Clip::PathD &path : paths) {
        touched.clear();
        const auto add = [&](int slab, const Clip::PointD &a, const Clip::PointD &b) {
            Clip::PathD &out = open[static_cast<std::size_t>(slab)];
            if (out.empty())
                touched.push_back(slab);
            if (out.empty() || out.back().x != a.x || out.back().y != a.y)
                out.push_back(a);
            out.push_back(b);
        };
        if (path.empty())
            continue;
        // On the boolean grid first, as the run will take them: a cut then lies on the
        // edge the run sees, not on one half a grid step off it.
        const Clip::PointD start = onGrid(path[0]);
        Clip::PointD q = start;
        for (std::size_t n = 0; n < path.size(); ++n) {
            const Clip::PointD p = q;
            q = n + 1 < path.size() ? onGrid(path[n + 1]) : start;
            const double py = along(p);
            const double qy = along(q);
            if (py == qy) {
                add(slabOf(py), p, q);
                continue;
            }
            const bool up = qy > py;
            int line = up ? slabOf(py) + 1 : slabOf(py);
            if (up) {
                while (line <= count_ && lines_[static_cast<std::size_t>(line)] <= py)
                    ++line;
            } else {
                while (line >= 0 && lines_[static_cast<std::size_t>(line)] >= py)
                    --line;
            }
            Clip::PointD from = p;
            while (line >= 0 && line <= count_) {
                const double y = lines_[static_cast<std::size_t>(line)];
                if (up ? !(y < qy) : !(y > qy))
                    break;
                const Clip::PointD at =
                    point(side(p) + (side(q) - side(p)) * (y - py) / (qy - py), y);
                add(slabOf((along(from) + y) / 2.0), from, at);
                from = at;
                line += up ? 1 : -1;
            }
            add(slabOf((along(from) + qy) / 2.0), from, q);
        }
        for (int slab : touched) {
            Clip::PathD &out = open[static_cast<std::size_t>(slab)];
            // Copied at its size: the open part keeps its room for the next path.
            if (out.size() >= 3)
                parts[static_cast<std::size_t>(slab)].push_back(out);
            out.clear();
        }
    }
    return parts;
}

std::vector<double> MergeSlabs::interiorLines() const
{
    return std::vector<double>(lines_.begin() + 1, lines_.end() - 1);
}

Clip::PathsD MergeSlabs::join(std::vector<Clip::PathsD> pieces, const std::vector<double> &rows,
                              const std::vector<double> &columns, geometry::ThreadPool *pool)
{
    struct Edge
    {
        Clip::PointD a;
        Clip::PointD b;
    };
    // The place of v among the lines, or none: a search without branches, as it runs for
    // every point.
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    const auto lineAt = [](const std::vector<double> &lines, double v) -> std::size_t {
        std::size_t n = lines.size();
        if (n == 0)
            return kNone;
        const double *base = lines.data();
        while (n > 1) {
            const std::size_t half = n / 2;
            base = base[half] <= v ? base + half : base;
            n -= half;
        }
        return *base == v ? static_cast<std::size_t>(base - lines.data()) : kNone;
    };
    const auto on = [&lineAt](const std::vector<double> &lines, double v) {
        return lineAt(lines, v) != kNone;
    };
    const auto each = [pool](std::size_t count, const std::function<void(std::size_t)> &task) {
        eachOn(count > 1 ? pool : nullptr, count, task);
    };
    const std::size_t lineCount = rows.size() + columns.size();
    // Points of the walked rings one task copies.
    constexpr std::size_t kSpanPoints = 8192;
    // The edges of one piece set (of all of them without a pool), numbered within it.
    struct Part
    {
        std::vector<Edge> edges;
        // The last edge of each ring, then the first one, which follows it.
        std::vector<std::pair<std::size_t, std::size_t>> wraps;
        // The edges that start on a cut line.
        std::vector<std::size_t> starts;
        // Cut edges by line: the rows in order, then the columns.
        std::vector<std::vector<Edge>> onLine;
        // Rings with no edge along a cut line are whole already (most pads and traces lie
        // inside one cell): they skip the chaining and its sort.
        Clip::PathsD rings;
        std::size_t firstEdge = 0;
        std::size_t firstStart = 0;
    };
    std::vector<Part> parts(pool ? pieces.size() : 1);
    // Whether a line lies within [low, high].
    const auto within = [](const std::vector<double> &lines, double low, double high) {
        const auto it = std::lower_bound(lines.begin(), lines.end(), low);
        return it != lines.end() && *it <= high;
    };
    const auto classify = [&](Clip::PathsD &paths, Part &part) {
        for (Clip::PathD &path : paths) {
            // A ring whose bounds reach no line has no edge along one: most of a row's
            // rings, tested far more cheaply than edge by edge.
            double minX = std::numeric_limits<double>::infinity();
            double minY = minX;
            double maxX = -minX;
            double maxY = -minX;
            for (const Clip::PointD &p : path) {
                minX = p.x < minX ? p.x : minX;
                maxX = p.x > maxX ? p.x : maxX;
                minY = p.y < minY ? p.y : minY;
                maxY = p.y > maxY ? p.y : maxY;
            }
            if (!within(rows, minY, maxY) && !within(columns, minX, maxX)) {
                if (path.size() >= 3)
                    part.rings.push_back(std::move(path));
                continue;
            }
            // The ring's edges as they come; taken back if none lies along a cut line.
            const std::size_t ringFirst = part.edges.size();
            bool cut = false;
            for (std::size_t n = 0; n < path.size(); ++n) {
                const Edge e{path[n], path[n + 1 < path.size() ? n + 1 : 0]};
                if (e.a.x == e.b.x && e.a.y == e.b.y)
                    continue;
                std::size_t line = kNone;
                if (e.a.y == e.b.y)
                    line = lineAt(rows, e.a.y);
                else if (e.a.x == e.b.x && !columns.empty()) {
                    line = lineAt(columns, e.a.x);
                    if (line != kNone)
                        line += rows.size();
                }
                if (line != kNone) {
                    part.onLine[line].push_back(e);
                    cut = true;
                } else {
                    part.edges.push_back(e);
                }
            }
            if (!cut) {
                part.edges.resize(ringFirst);
                if (path.size() >= 3)
                    part.rings.push_back(std::move(path));
                continue;
            }
            for (std::size_t k = ringFirst; k < part.edges.size(); ++k) {
                const Clip::PointD &a = part.edges[k].a;
                if (on(rows, a.y) || on(columns, a.x))
                    part.starts.push_back(k);
            }
            if (part.edges.size() > ringFirst)
                part.wraps.emplace_back(part.edges.size() - 1, ringFirst);
        }
    };
    each(parts.size(), [&](std::size_t p) {
        parts[p].onLine.resize(lineCount);
        if (pool) {
            classify(pieces[p], parts[p]);
            return;
        }
        for (Clip::PathsD &paths : pieces)
            classify(paths, parts[p]);
    });
    // Each line's cut edges cancelled: what is left of the net direction of every interval
    // between the positions on the line, as one edge per unit of it.
    std::vector<std::vector<Edge>> cancelled(lineCount);
    const auto cancelLine = [&](std::size_t slot) {
        const bool vertical = slot >= rows.size();
        const double line = vertical ? columns[slot - rows.size()] : rows[slot];
        const auto along = [vertical](const Clip::PointD &p) { return vertical ? p.y : p.x; };
        const auto at = [vertical, line](double v) {
            return vertical ? Clip::PointD{line, v} : Clip::PointD{v, line};
        };
        // Where the net direction changes, and by how much.
        struct Step
        {
            double at;
            long by;
        };
        std::vector<Step> steps;
        for (const Part &part : parts) {
            for (const Edge &e : part.onLine[slot]) {
                const double from = along(e.a);
                const double to = along(e.b);
                const long direction = to > from ? 1 : -1;
                steps.push_back({std::min(from, to), direction});
                steps.push_back({std::max(from, to), -direction});
            }
        }
        std::sort(steps.begin(), steps.end(),
                  [](const Step &l, const Step &r) { return l.at < r.at; });
        std::vector<Edge> &out = cancelled[slot];
        long running = 0;
        for (std::size_t k = 0; k < steps.size();) {
            const double x = steps[k].at;
            for (; k < steps.size() && steps[k].at == x; ++k)
                running += steps[k].by;
            if (k == steps.size())
                break;
            const double next = steps[k].at;
            for (long c = 0; c < std::labs(running); ++c) {
                if (running > 0)
                    out.push_back({at(x), at(next)});
                else
                    out.push_back({at(next), at(x)});
            }
        }
    };
    // Every part's edges and then every line's in order, with the rings' wraps and the
    // edges starting on a line in the same numbering. With a pool the parts are copied into
    // place while the lines are cancelled: filling the whole array on this thread first was
    // a part of the join. The lines' edges, few, are added after.
    std::size_t kept = 0;
    std::size_t keptStarts = 0;
    std::size_t cutEdges = 0;
    for (Part &part : parts) {
        part.firstEdge = kept;
        part.firstStart = keptStarts;
        kept += part.edges.size();
        keptStarts += part.starts.size();
        for (const std::vector<Edge> &line : part.onLine)
            cutEdges += line.size();
    }
    // One part's edges are moved in and the lines' appended to them.
    const bool moved = parts.size() == 1;
    std::vector<Edge> held;
    const auto release = [](Edge *e) { ::operator delete(e); };
    const auto allocate = [](std::size_t count) {
        return static_cast<Edge *>(::operator new(count * sizeof(Edge)));
    };
    // Room for as many edges left on the lines as were cut, which they seldom pass.
    std::size_t room = kept + cutEdges;
    std::unique_ptr<Edge, void (*)(Edge *)> copied(moved ? nullptr : allocate(room), release);
    std::vector<std::size_t> starts;
    if (moved) {
        held = std::move(parts.front().edges);
        starts = std::move(parts.front().starts);
    }
    starts.resize(keptStarts);
    Edge *edges = moved ? held.data() : copied.get();
    std::unique_ptr<std::size_t[]> wrap(new std::size_t[room]);
    // Equal points (0 and -0 alike) have equal keys.
    const auto keyOf = [](const Clip::PointD &p) {
        const auto bits = [](double v) {
            v += 0.0;
            std::uint64_t b;
            std::memcpy(&b, &v, sizeof b);
            return b;
        };
        const std::uint64_t h = bits(p.x) * 0x9E3779B97F4A7C15ull ^ bits(p.y);
        return static_cast<std::uint32_t>((h * 0xC2B2AE3D27D4EB4Full) >> 32);
    };
    // Whether each edge goes on from where the one before it ends, and the key of its end:
    // the walk goes along runs of edges in order reading these alone.
    std::unique_ptr<unsigned char[]> linked(new unsigned char[room]);
    std::unique_ptr<std::uint32_t[]> endKey(new std::uint32_t[room]);
    // Whether edge k + 1 starts where edge k ends.
    const auto follows = [&](std::size_t k) {
        return edges[k + 1].a.x == edges[k].b.x && edges[k + 1].a.y == edges[k].b.y;
    };
    // Edges [from, to) in place noted; the last one's link waits for the edges after.
    const auto note = [&](std::size_t from, std::size_t to) {
        std::fill(wrap.get() + from, wrap.get() + to, kNone);
        for (std::size_t k = from; k < to; ++k) {
            linked[k] = k + 1 < to && follows(k);
            endKey[k] = keyOf(edges[k].b);
        }
    };
    each(lineCount + parts.size(), [&](std::size_t t) {
        if (t < lineCount) {
            cancelLine(t);
            return;
        }
        Part &part = parts[t - lineCount];
        const std::size_t from = part.firstEdge;
        const std::size_t to = moved ? kept : from + part.edges.size();
        if (!moved) {
            std::uninitialized_copy(part.edges.begin(), part.edges.end(), edges + from);
            for (std::size_t k = 0; k < part.starts.size(); ++k)
                starts[part.firstStart + k] = from + part.starts[k];
        }
        note(from, to);
        for (const auto &[last, first] : part.wraps)
            wrap[from + last] = from + first;
    });
    std::size_t edgeCount = kept;
    for (const std::vector<Edge> &line : cancelled)
        edgeCount += line.size();
    if (edgeCount > room) {
        const auto grow = [&](auto &array) {
            using T = std::remove_reference_t<decltype(array[0])>;
            std::unique_ptr<T[]> more(new T[edgeCount]);
            std::copy(array.get(), array.get() + kept, more.get());
            array = std::move(more);
        };
        grow(wrap);
        grow(linked);
        grow(endKey);
        if (!moved) {
            std::unique_ptr<Edge, void (*)(Edge *)> more(allocate(edgeCount), release);
            std::uninitialized_copy(edges, edges + kept, more.get());
            copied = std::move(more);
        }
        room = edgeCount;
    }
    if (moved) {
        held.reserve(edgeCount);
        for (const std::vector<Edge> &line : cancelled)
            held.insert(held.end(), line.begin(), line.end());
        edges = held.data();
    } else {
        edges = copied.get();
        std::size_t at = kept;
        for (const std::vector<Edge> &line : cancelled)
            at = static_cast<std::size_t>(
                std::uninitialized_copy(line.begin(), line.end(), edges + at) - edges);
    }
    note(kept, edgeCount);
    for (std::size_t k = kept; k < edgeCount; ++k)
        starts.push_back(k);
    for (const Part &part : parts) {
        const std::size_t to = moved ? kept : part.firstEdge + part.edges.size();
        if (to > part.firstEdge)
            linked[to - 1] = to < edgeCount && follows(to - 1);
    }
    Clip::PathsD rings;
    for (Part &part : parts)
        for (Clip::PathD &ring : part.rings)
            rings.push_back(std::move(ring));
    std::vector<Part>().swap(parts);
    // Every point has as many edges leaving as arriving, so a walk from any edge
    // returns to its start. Away from the cut lines the edge after one is the next of its
    // ring, which the pieces keep in order; only points on a cut line, where the cancelled
    // edges were, are looked up, among the edges sorted by their start. Should a walk meet
    // neither (rings of two cells touching), every edge is sorted once.
    const auto before = [](const Clip::PointD &a, const Clip::PointD &b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    };
    struct Index
    {
        std::vector<Clip::PointD> starts;
        std::vector<std::size_t> order;
        // Per start point, the next unused edge of its run in order.
        std::vector<std::size_t> cursor;
    };
    // The edges listed (in increasing order), or every edge.
    const auto makeIndex = [&](const std::vector<std::size_t> *listed) {
        struct Start
        {
            Clip::PointD a;
            std::size_t edge;
        };
        std::vector<Start> sorted;
        if (listed) {
            sorted.reserve(listed->size());
            for (std::size_t k : *listed)
                sorted.push_back({edges[k].a, k});
        } else {
            sorted.reserve(edgeCount);
            for (std::size_t k = 0; k < edgeCount; ++k)
                sorted.push_back({edges[k].a, k});
        }
        std::sort(sorted.begin(), sorted.end(),
                  [&](const Start &l, const Start &r) { return before(l.a, r.a); });
        Index index;
        index.starts.reserve(sorted.size());
        index.order.reserve(sorted.size());
        for (const Start &start : sorted) {
            index.starts.push_back(start.a);
            index.order.push_back(start.edge);
        }
        index.cursor.resize(sorted.size());
        for (std::size_t k = 0; k < sorted.size(); ++k)
            index.cursor[k] = k;
        return index;
    };
    std::vector<char> used(edgeCount, false);
    // The unused edge from the point whose run in the index begins at head.
    const auto searchFrom = [&](Index &index, std::size_t head,
                                const Clip::PointD &point) -> std::size_t {
        // The run's first slot remembers how far its edges are used.
        std::size_t k = index.cursor[head];
        for (; k < index.order.size(); ++k) {
            const Clip::PointD &a = index.starts[k];
            if (a.x != point.x || a.y != point.y)
                break;
            if (!used[index.order[k]]) {
                index.cursor[head] = k;
                return index.order[k];
            }
        }
        index.cursor[head] = k;
        return kNone;
    };
    const auto search = [&](Index &index, const Clip::PointD &point) -> std::size_t {
        const std::size_t head = static_cast<std::size_t>(
            std::lower_bound(index.starts.begin(), index.starts.end(), point, before) -
            index.starts.begin());
        return head < index.starts.size() ? searchFrom(index, head, point) : kNone;
    };
    Index onCut = makeIndex(&starts);
    std::vector<std::size_t>().swap(starts);
    // The runs on the cut lines by their point in a table: every jump at a line looks its
    // point up, and searching the index for it was a good part of the walk.
    std::size_t tableSize = 16;
    while (tableSize < 2 * onCut.starts.size())
        tableSize *= 2;
    const auto slotOf = [&](const Clip::PointD &p) {
        return static_cast<std::size_t>(keyOf(p)) & (tableSize - 1);
    };
    std::vector<std::size_t> heads(tableSize, kNone);
    for (std::size_t k = 0; k < onCut.starts.size(); ++k) {
        const Clip::PointD &a = onCut.starts[k];
        if (k > 0 && onCut.starts[k - 1].x == a.x && onCut.starts[k - 1].y == a.y)
            continue;
        std::size_t slot = slotOf(a);
        while (heads[slot] != kNone)
            slot = (slot + 1) & (tableSize - 1);
        heads[slot] = k;
    }
    // What search(onCut, point) finds: a point with no run there starts no edge on a line.
    const auto searchCut = [&](const Clip::PointD &point) -> std::size_t {
        for (std::size_t slot = slotOf(point);; slot = (slot + 1) & (tableSize - 1)) {
            const std::size_t head = heads[slot];
            if (head == kNone)
                return kNone;
            const Clip::PointD &a = onCut.starts[head];
            if (a.x == point.x && a.y == point.y)
                return searchFrom(onCut, head, point);
        }
    };
    Index everyEdge;
    bool everyEdgeMade = false;
    const auto startsAt = [&](std::size_t k, const Clip::PointD &point) {
        return k < edgeCount && !used[k] && edges[k].a.x == point.x && edges[k].a.y == point.y;
    };
    // The edge from the point where k ends, once the next in order is used or does not
    // start there.
    const auto jumpFrom = [&](std::size_t k, const Clip::PointD &point) -> std::size_t {
        if (startsAt(wrap[k], point))
            return wrap[k];
        const std::size_t found = searchCut(point);
        if (found != kNone)
            return found;
        if (!everyEdgeMade) {
            everyEdge = makeIndex(nullptr);
            everyEdgeMade = true;
        }
        return search(everyEdge, point);
    };
    // Each ring as the runs of edges walked (from, to), its points copied after.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    struct Walked
    {
        std::size_t firstRun;
        std::size_t points;
    };
    std::vector<Walked> walked;
    for (std::size_t first = 0; first < edgeCount; ++first) {
        if (used[first])
            continue;
        const Clip::PointD start = edges[first].a;
        const std::uint32_t startKey = keyOf(start);
        const std::size_t firstRun = runs.size();
        std::size_t points = 0;
        std::size_t k = first;
        for (;;) {
            std::size_t last = k;
            bool closed = false;
            for (;;) {
                used[last] = true;
                if (endKey[last] == startKey && edges[last].b.x == start.x &&
                    edges[last].b.y == start.y) {
                    closed = true;
                    break;
                }
                if (!linked[last] || used[last + 1])
                    break;
                ++last;
            }
            runs.emplace_back(k, last + 1);
            points += last + 1 - k;
            if (closed)
                break;
            k = jumpFrom(last, edges[last].b);
            if (k == kNone)
                break;
        }
        if (points >= 3)
            walked.push_back({firstRun, points});
        else
            runs.resize(firstRun);
    }
    // The walked rings' points copied in spans of rings.
    const std::size_t whole = rings.size();
    rings.resize(whole + walked.size());
    std::vector<std::size_t> spanEnds;
    std::size_t spanPoints = 0;
    for (std::size_t r = 0; r < walked.size(); ++r) {
        spanPoints += walked[r].points;
        if (spanPoints >= kSpanPoints || r + 1 == walked.size()) {
            spanEnds.push_back(r + 1);
            spanPoints = 0;
        }
    }
    each(spanEnds.size(), [&](std::size_t s) {
        for (std::size_t r = s > 0 ? spanEnds[s - 1] : 0; r < spanEnds[s]; ++r) {
            Clip::PathD &ring = rings[whole + r];
            ring.reserve(walked[r].points);
            const std::size_t end = r + 1 < walked.size() ? walked[r + 1].firstRun : runs.size();
            for (std::size_t run = walked[r].firstRun; run < end; ++run)
                for (std::size_t e = runs[run].first; e < runs[run].second; ++e)
                    ring.push_back(edges[e].a);
        }
    });
    return rings;
}

int MergeSlabs::slabOf(double y) const
{
    const int slab =
        static_cast<int>(std::upper_bound(lines_.begin(), lines_.end(), y) - lines_.begin()) - 1;
    return std::clamp(slab, 0, count_ - 1);
}

Clip::PointD MergeSlabs::onGrid(const Clip::PointD &p) const
{
    return {std::round(p.x * grid_) / grid_, std::round(p.y * grid_) / grid_};
}

template std::vector<Clip::PathsD> MergeSlabs::split<false>(const Clip::PathsD &paths) const;
template std::vector<Clip::PathsD> MergeSlabs::split<true>(const Clip::PathsD &paths) const;

} // namespace pcbmerge
