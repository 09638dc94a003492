#include "ToolSweep.h"

#include "FirstFailure.h"
#include "internal/SweepParts.h"
#include "internal/TeamWait.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <unordered_map>

// The steps of moves: prepared, dealt out to the workers by bands, tiles or runs of moves, and
// cut.
namespace stocksim {

using namespace sweep;

namespace {

// Footprint cells per column reached, weighed by their cost, below which a step of
// height-field moves is cut on one thread.
constexpr double kGatherPerColumn = 16.0;
// What a footprint cell whose height is worked out costs beside one lowered by a comparison.
constexpr double kCostlyCell = 8.0;

// Whether the height field sweeps the move itself, row by row, not by its stamp's samples:
// a band of rows then works out its own rows of the move alone (see gatherHeightField).
bool sweptByRows(const PreparedMove &move, const HeightStamp &stamp)
{
    const ToolDexelMap &map = *move.cuttingMap;
    if (stamp.phases == 0 || map.end == CutterEnd::None || !(map.endRadius > 0))
        return false;
    return map.end != CutterEnd::Ball || move.start[2] == move.end[2];
}

} // namespace

int threadsForWork(std::int64_t work, int cap)
{
    if (work < 2)
        return 1;
    const int most = std::max(1, omp_get_max_threads());
    const std::int64_t limit = cap > 0 ? cap : most;
    return int(std::max<std::int64_t>(1, std::min({std::int64_t(most), work, limit})));
}

bool advanceMoves(int maxMoves, CompressData &data, const std::atomic<bool> *stop, int threadCap,
                  std::vector<DirtyRect> *dirty)
{
    const std::int64_t current = data.nextMove;
    const std::int32_t last =
        std::int32_t(std::min<std::int64_t>(data.totalMoves, current + std::max(maxMoves, 0)));
    const std::int32_t first = std::int32_t(std::max<std::int64_t>(current, 1));
    if (first >= last) {
        data.nextMove = last;
        return true;
    }

    std::vector<PreparedMove> moves;
    moves.reserve(std::size_t(last - first));
    // The move before the step was applied whole when it was eligible.
    sweep::MapMemo memo;
    std::optional<PreparedMove> previous = prepareMove(data, first - 1, memo);
    // A long step prepares its moves on the workers first; each is prepared on its own.
    std::vector<std::optional<PreparedMove>> ahead;
    const std::int64_t count = std::int64_t(last) - first;
    const int preparers = count >= 4096 ? threadsForWork(count / 2048, threadCap) : 1;
    if (preparers > 1) {
        ahead.resize(std::size_t(count));
#pragma omp parallel num_threads(preparers)
        {
            sweep::MapMemo own;
#pragma omp for schedule(static)
            for (std::int64_t i = 0; i < count; ++i)
                ahead[std::size_t(i)] = prepareMove(data, std::int32_t(first + i), own);
        }
    }
    for (std::int32_t i = first; i < last; ++i) {
        if ((i - first) % 32 == 0 && stopped(stop))
            return false;
        std::optional<PreparedMove> move =
            ahead.empty() ? prepareMove(data, i, memo) : ahead[std::size_t(i - first)];
        if (move && previous && !move->rotary && !previous->rotary &&
            previous->end == move->start && previous->cuttingMap == move->cuttingMap &&
            previous->partMaps == move->partMaps)
            move->skipStart = true;
        previous = move;
        if (!move)
            continue;
        if (dirty && move->columnBegin < move->columnEnd)
            dirty->push_back({move->columnBegin, move->columnEnd, move->rowBegin, move->rowEnd});
        moves.push_back(*move);
    }
    if (moves.empty()) {
        if (stopped(stop))
            return false;
        data.nextMove = last;
        return true;
    }

    // Top-side cuts whose tool reaches over the whole stock go through the height field.
    std::unordered_map<const ToolDexelMap *, const HeightStamp *> stamps;
    std::vector<const HeightStamp *> fast(moves.size(), nullptr);
    for (std::size_t k = 0; k < moves.size(); ++k) {
        const ToolDexelMap *map = moves[k].cuttingMap;
        if (!map)
            continue;
        auto found = stamps.find(map);
        if (found == stamps.end())
            found = stamps.emplace(map, &cachedHeightStamp(*map, data.cellSize)).first;
        if (heightFieldApplies(data, moves[k], *found->second))
            fast[k] = found->second;
        else
            prepareSolidStamp(*map, threadCap);
    }
    if (std::any_of(fast.begin(), fast.end(), [](const HeightStamp *h) { return h != nullptr; }))
        prepareColumnTops(data);
    // The other cuts write records, on workers side by side: cleared here, not by them.
    data.wholeBox = false;
    // Runs of short height-field moves with the same stamp share one patch.
    std::vector<std::size_t> runEnd(moves.size());
    for (std::size_t k = moves.size(); k-- > 0;) {
        runEnd[k] = k + 1;
        if (!fast[k] || k + 1 >= moves.size() || fast[k + 1] != fast[k])
            continue;
        const PreparedMove &a = moves[k];
        const std::int64_t area =
            std::int64_t(a.columnEnd - a.columnBegin) * std::int64_t(a.rowEnd - a.rowBegin);
        if (area <= kPatchCells / 4)
            runEnd[k] = k + 1 < moves.size() ? std::max(k + 1, runEnd[k + 1]) : k + 1;
    }
    // Runs of level moves of one ball at one height share one scratch of their own, whatever
    // their length: each column's root is then taken once, not once per move reaching it.
    std::vector<std::size_t> levelEnd(moves.size());
    for (std::size_t k = moves.size(); k-- > 0;) {
        levelEnd[k] = k + 1;
        if (fast[k] && fast[k]->phases > 0 && k + 1 < moves.size() && fast[k + 1] == fast[k] &&
            sameLevelBall(moves[k], moves[k + 1]))
            levelEnd[k] = levelEnd[k + 1];
    }
    // apply(k, band, columns) applies moves [k, next) within the rows of band and the
    // columns of columns, and returns next. The height field's cuts wait in pending until
    // another kind of cut comes, or the caller flushes them.
    auto apply = [&](std::size_t k, RowBand band, RowBand columns, PendingRect &pending,
                     std::uint64_t &gapsOut, std::size_t limit) {
        if (!fast[k]) {
            gapsOut += flushPending(data, pending);
            gapsOut += applyPreparedMove(data, moves[k], band);
            return k + 1;
        }
        std::size_t end = k + 1;
        std::int64_t c0 = std::max(moves[k].columnBegin, columns.begin);
        std::int64_t c1 = std::min(moves[k].columnEnd, columns.end);
        std::int64_t q0 = std::max(moves[k].rowBegin, band.begin);
        std::int64_t q1 = std::min(moves[k].rowEnd, band.end);
        const bool narrowed = columns.begin > 0 || columns.end < std::int32_t(data.countX);
        const bool level = levelEnd[k] > runEnd[k];
        const std::size_t chain = level ? levelEnd[k] : runEnd[k];
        const std::int64_t most = level ? kLevelBallCells : kPatchCells;
        while (end < std::min(chain, limit)) {
            const PreparedMove &m = moves[end];
            // A move past a band's side would only be sampled to be clipped away.
            if ((narrowed && (m.columnEnd <= columns.begin || m.columnBegin >= columns.end)) ||
                m.rowEnd <= band.begin || m.rowBegin >= band.end)
                break;
            const std::int64_t n0 =
                std::min<std::int64_t>(c0, std::max(m.columnBegin, columns.begin));
            const std::int64_t n1 = std::max<std::int64_t>(c1, std::min(m.columnEnd, columns.end));
            const std::int64_t o0 = std::min<std::int64_t>(q0, std::max(m.rowBegin, band.begin));
            const std::int64_t o1 = std::max<std::int64_t>(q1, std::min(m.rowEnd, band.end));
            if (std::max<std::int64_t>(0, n1 - n0) * std::max<std::int64_t>(0, o1 - o0) > most)
                break;
            c0 = n0, c1 = n1, q0 = o0, q1 = o1;
            ++end;
        }
        gatherHeightField(data, moves.data() + k, end - k, *fast[k], band, columns, pending);
        return end;
    };

    const RowBand whole{0, std::int32_t(data.countY)};
    const RowBand allColumns{0, std::int32_t(data.countX)};
    // A step of height-field moves only: their cuts from above commute, so the moves are dealt
    // out to the workers in runs of the program's order, each run gathered in the worker's own
    // rectangle of cuts, and the rectangles' least cut per column then cut, rows shared out
    // among the workers. No move is sampled twice, and every column ends as on one thread.
    // A move's footprint and a little for the move itself.
    const auto gatherWork = [](const PreparedMove &m) {
        return 64.0 + double(std::max(0, m.columnEnd - m.columnBegin)) *
                          double(std::max(0, m.rowEnd - m.rowBegin));
    };
    // A flat end moving level or plunging lowers each cell of its footprint by one comparison;
    // the other cuts work out each cell's height. For a move through the height field.
    const auto weighedWork = [&](std::size_t k) {
        const PreparedMove &m = moves[k];
        const ToolDexelMap &map = *m.cuttingMap;
        const bool level = m.start[2] == m.end[2];
        const bool plunge = m.start[0] == m.end[0] && m.start[1] == m.end[1];
        const bool plain = map.end == CutterEnd::Flat && map.endRadius > 0 && fast[k]->phases > 0 &&
                           (level || plunge);
        return gatherWork(m) * (plain ? 1.0 : kCostlyCell);
    };
    auto dealt = [&](int workers) {
        const std::int64_t cx = std::int64_t(data.countX);
        const std::int64_t cy = std::int64_t(data.countY);
        // Runs of about equal work, the costly cells weighed as such: a run of a ball's moves
        // beside one of a flat end's level passes took several times as long.
        std::vector<double> upTo(moves.size() + 1, 0.0);
        for (std::size_t k = 0; k < moves.size(); ++k)
            upTo[k + 1] = upTo[k] + weighedWork(k);
        struct Run
        {
            std::size_t begin = 0;
            std::size_t end = 0;
            // Each cell set as the run's spans take it.
            std::vector<float, UnsetAllocator<float>> field;
            PendingRect pending;
        };
        std::vector<Run> runs(static_cast<std::size_t>(workers));
        for (int w = 0; w < workers; ++w) {
            Run &run = runs[std::size_t(w)];
            const double to = upTo.back() * double(w + 1) / double(workers);
            run.begin = w == 0 ? 0 : runs[std::size_t(w - 1)].end;
            run.end = w + 1 == workers
                          ? moves.size()
                          : std::size_t(std::lower_bound(upTo.begin(), upTo.end(), to) -
                                        upTo.begin());
            run.end = std::clamp(run.end, run.begin, moves.size());
            for (std::size_t k = run.begin; k < run.end; ++k) {
                const PreparedMove &m = moves[k];
                run.pending.bound(std::clamp<std::int64_t>(m.columnBegin, 0, cx),
                                  std::clamp<std::int64_t>(m.columnEnd, 0, cx),
                                  std::clamp<std::int64_t>(m.rowBegin, 0, cy),
                                  std::clamp<std::int64_t>(m.rowEnd, 0, cy));
            }
        }
        std::atomic<bool> abandon{false};
        FirstFailure failure;
        std::atomic<int> nextRun{0};
        std::atomic<std::int64_t> nextBlock{0};
        std::atomic<std::uint64_t> flushed{0};
        // Runs gathered, then threads gone.
        TeamWait gathered;
        TeamWait left;
        // One region for the gathering and the flush: its threads wait in between by
        // spinning, not asleep (see TeamWait), for the runs, not for each other: a thread
        // that comes after they are all taken holds no one up.
#pragma omp parallel num_threads(workers)
        {
            const int team = omp_get_num_threads();
            // Runs taken as threads come: the first thread is at work while the others wake.
            for (int w = nextRun.fetch_add(1); w < workers; w = nextRun.fetch_add(1)) {
                Run &run = runs[std::size_t(w)];
                PendingRect &pending = run.pending;
                if (pending.empty() || failure.failed()) {
                    gathered.count(workers);
                    continue;
                }
                try {
                    // Every move here goes through the height field, so nothing flushes the
                    // run's cuts before the merge. The rectangle of the run's footprints: what
                    // the run gathers lies within.
                    run.field.resize(
                        std::size_t((pending.c1 - pending.c0) * (pending.r1 - pending.r0)));
                    pending.cuts = run.field.data();
                    pending.stride = pending.c1 - pending.c0;
                    pending.originX = pending.c0;
                    pending.originY = pending.r0;
                    pending.setRows(pending.r0, pending.r1 - pending.r0);
                    // Held to it: a patch may reach past a move's footprint, with nothing there.
                    const RowBand rows{std::int32_t(pending.r0), std::int32_t(pending.r1)};
                    const RowBand columns{std::int32_t(pending.c0), std::int32_t(pending.c1)};
                    pending.clear();
                    std::uint64_t none = 0;
                    std::size_t applied = 0;
                    for (std::size_t k = run.begin; k < run.end;) {
                        if (applied++ % 32 == 0 && (stopped(stop) || failure.failed())) {
                            abandon.store(true);
                            break;
                        }
                        k = apply(k, rows, columns, pending, none, run.end);
                    }
                } catch (...) {
                    failure.keep();
                }
                gathered.count(workers);
            }
            gathered.waitPast(0);
            // Nothing is cut yet when a run failed: the stock stays as it was.
            PendingRect all;
            if (!failure.failed())
                for (const Run &run : runs)
                    if (run.pending.cuts && !run.pending.empty())
                        all.bound(run.pending.c0, run.pending.c1, run.pending.r0, run.pending.r1);
            if (!all.empty()) {
                constexpr std::int64_t kRows = 16;
                const std::int64_t blocks = (all.r1 - all.r0 + kRows - 1) / kRows;
                std::uint64_t gaps = 0;
                try {
                    for (std::int64_t b = nextBlock.fetch_add(1); b < blocks && !failure.failed();
                         b = nextBlock.fetch_add(1)) {
                        const std::int64_t y0 = all.r0 + b * kRows;
                        const std::int64_t y1 = std::min(all.r1, y0 + kRows);
                        PendingRect rows =
                            pendingOf(data, RowBand{std::int32_t(y0), std::int32_t(y1)});
                        for (const Run &run : runs) {
                            const PendingRect &p = run.pending;
                            if (!p.cuts || p.empty())
                                continue;
                            for (std::int64_t y = std::max(y0, p.r0); y < std::min(y1, p.r1); ++y) {
                                const auto span = p.span(y);
                                if (span[0] >= span[1])
                                    continue;
                                rows.take(span[0], span[1], y);
                                const float *from = p.at(span[0], y);
                                float *into = rows.at(span[0], y);
                                for (std::int64_t k = 0; k < span[1] - span[0]; ++k)
                                    into[k] = from[k] < into[k] ? from[k] : into[k];
                            }
                        }
                        gaps += flushPending(data, rows);
                    }
                } catch (...) {
                    failure.keep();
                }
                flushed.fetch_add(gaps);
            }
            left.leave(omp_get_thread_num() == 0, team);
        }
        data.mergedGaps += flushed.load();
        failure.rethrow();
        if (abandon.load() || stopped(stop))
            return false;
        data.nextMove = last;
        return true;
    };
    auto serial = [&]() {
        std::size_t checked = 0;
        PendingRect pending = pendingOf(data);
        try {
            for (std::size_t k = 0; k < moves.size();) {
                if (k >= checked) {
                    if (stopped(stop)) {
                        data.mergedGaps += flushPending(data, pending, threadCap);
                        return false;
                    }
                    checked = k + 32;
                }
                k = apply(k, whole, allColumns, pending, data.mergedGaps, moves.size());
            }
        } catch (...) {
            data.mergedGaps += flushPending(data, pending);
            throw;
        }
        data.mergedGaps += flushPending(data, pending, threadCap);
        if (stopped(stop))
            return false;
        data.nextMove = last;
        return true;
    };
    if (threadsForWork(2, threadCap) < 2)
        return serial();

    // Each worker takes bands of rows (or, when every move goes through the height field,
    // tiles of column bands by row bands) and applies the moves reaching its band in program
    // order, so every column sees the same cuts in the same order whatever the count of
    // workers. Column bands suit the usual rasters along X: a chunk of moves spans few rows
    // but many columns, and a move then reaches one or two bands instead of several thin row
    // bands, each of which would sample and prepare it again.
    const bool allFast =
        std::all_of(fast.begin(), fast.end(), [](const HeightStamp *h) { return h != nullptr; });
    // Moves whose gathering costs little beside reading the columns they reach once, as a
    // pocket's flat end moving level does, are bound by that reading: workers read the records
    // no faster than one thread each, and fields of their own and their merge only add to it.
    // Such a step, when the height field sweeps every move row by row, goes by bands of rows,
    // each worker gathering and cutting its own rows, which stay in its cache; else on one
    // thread, the flush on several.
    bool cheap = false;
    bool byRows = allFast;
    if (allFast) {
        double work = 0;
        PendingRect reach;
        for (std::size_t k = 0; k < moves.size(); ++k) {
            const PreparedMove &m = moves[k];
            work += weighedWork(k);
            reach.bound(m.columnBegin, m.columnEnd, m.rowBegin, m.rowEnd);
            byRows = byRows && sweptByRows(m, *fast[k]);
        }
        cheap = work < kGatherPerColumn * double(reach.c1 - reach.c0) * double(reach.r1 - reach.r0);
    }
    byRows = byRows && cheap;
    const bool byColumns = allFast && !byRows;
    // The rows (or columns) some move reaches, as ranges: marked on the grid's axis rather
    // than sorted, the moves of a step being many more than the rows.
    auto mergedRanges = [&](bool columns) {
        const std::int64_t n = std::int64_t(columns ? data.countX : data.countY);
        std::vector<std::int32_t> starts(std::size_t(n + 1), 0);
        for (const PreparedMove &m : moves) {
            const std::int32_t b = columns ? m.columnBegin : m.rowBegin;
            const std::int32_t e = columns ? m.columnEnd : m.rowEnd;
            if (b < e && b >= 0 && e <= n) {
                ++starts[std::size_t(b)];
                --starts[std::size_t(e)];
            }
        }
        std::vector<RowBand> merged;
        std::int32_t open = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            const bool was = open > 0;
            open += starts[std::size_t(i)];
            if (open > 0 && !was)
                merged.push_back({std::int32_t(i), std::int32_t(i + 1)});
            else if (open > 0)
                merged.back().end = std::int32_t(i + 1);
        }
        return merged;
    };
    const std::vector<RowBand> merged = mergedRanges(byColumns);
    std::int64_t rows = 0;
    for (const RowBand &r : merged)
        rows += r.end - r.begin;

    const int t1 = threadsForWork(rows, threadCap);
    if (t1 < 2 || std::int64_t(moves.size()) * rows < 2048)
        return serial();
    if (byColumns) {
        if (cheap)
            return serial();
        const int workers = threadsForWork(std::int64_t(moves.size()), t1);
        if (workers >= 2)
            return dealt(workers);
    }
    // A column band is several tool widths wide, so most moves reach only one.
    const std::int64_t height =
        byColumns ? std::clamp<std::int64_t>((rows + 2 * t1 - 1) / std::max(1, 2 * t1), 64, 256)
                  : std::clamp<std::int64_t>((rows + 4 * t1 - 1) / std::max(1, 4 * t1), 8, 64);
    auto split = [](const std::vector<RowBand> &ranges, std::int64_t size) {
        std::vector<RowBand> out;
        for (const RowBand &r : ranges)
            for (std::int64_t b = r.begin; b < r.end; b += size)
                out.push_back(
                    {std::int32_t(b), std::int32_t(std::min<std::int64_t>(b + size, r.end))});
        return out;
    };
    const std::vector<RowBand> bands = split(merged, height);
    // Column bands of a stock only a few tool widths wide are few: they are cut across into
    // tiles by rows of the same kind of height, so the workers share them evenly.
    struct Tile
    {
        RowBand rows;
        RowBand columns;
    };
    std::vector<Tile> tiles;
    if (byColumns) {
        const std::vector<RowBand> rowRanges = mergedRanges(false);
        std::int64_t spanned = 0;
        for (const RowBand &r : rowRanges)
            spanned += r.end - r.begin;
        const std::vector<RowBand> rowBands =
            std::int64_t(bands.size()) >= 4 * t1
                ? std::vector<RowBand>{whole}
                : split(rowRanges, std::clamp<std::int64_t>(
                                       (spanned + 2 * t1 - 1) / std::max(1, 2 * t1), 64, 256));
        for (const RowBand &r : rowBands)
            for (const RowBand &c : bands)
                tiles.push_back({r, c});
    } else
        for (const RowBand &r : bands)
            tiles.push_back({r, allColumns});
    const int t2 = threadsForWork(std::int64_t(tiles.size()), threadCap);
    if (t2 < 2 || tiles.size() < 2)
        return serial();

    std::atomic<bool> abandon{false};
    FirstFailure failure;
    std::atomic<std::uint64_t> gaps{0};
    const std::int64_t bandCount = std::int64_t(tiles.size());
    std::atomic<std::int64_t> nextTile{0};
    TeamWait left;
#pragma omp parallel num_threads(t2)
    {
        for (std::int64_t b = nextTile.fetch_add(1); b < bandCount; b = nextTile.fetch_add(1)) {
            if (abandon.load() || failure.failed())
                break;
            const RowBand band = tiles[std::size_t(b)].rows;
            const RowBand columns = tiles[std::size_t(b)].columns;
            PendingRect pending = pendingOf(data, band);
            try {
                std::size_t applied = 0;
                std::uint64_t bandGaps = 0;
                for (std::size_t k = 0; k < moves.size();) {
                    const PreparedMove &move = moves[k];
                    if (move.rowEnd <= band.begin || move.rowBegin >= band.end ||
                        (byColumns &&
                         (move.columnEnd <= columns.begin || move.columnBegin >= columns.end))) {
                        ++k;
                        continue;
                    }
                    if (applied++ % 32 == 0 && (stopped(stop) || failure.failed())) {
                        abandon.store(true);
                        break;
                    }
                    k = apply(k, band, columns, pending, bandGaps, moves.size());
                }
                gaps.fetch_add(bandGaps + flushPending(data, pending));
            } catch (...) {
                // What was cut stays cut, and no cut is left pending for the next step.
                gaps.fetch_add(flushPending(data, pending));
                failure.keep();
            }
        }
        left.leave(omp_get_thread_num() == 0, omp_get_num_threads());
    }
    data.mergedGaps += gaps.load();
    failure.rethrow();
    if (abandon.load() || stopped(stop))
        return false;
    data.nextMove = last;
    return true;
}

} // namespace stocksim
