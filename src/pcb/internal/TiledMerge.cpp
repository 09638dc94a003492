#include "internal/TiledMerge.h"

#include <geometry/Clipper.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <algorithm>
#include <cmath>

namespace pcbmerge {

using geometry::awaitEach;
using geometry::SharedEach;

namespace {

// Bounds the slabs of one merge; past it slabs just grow taller.
constexpr std::size_t kMaxMergeSlabs = 4096;

// Points of the shapes reaching past one row a worker cuts into rows at a time.
constexpr std::size_t kSpreadChunkPoints = 8192;

// Points a worker bounds and samples at a time when a large merge is laid out.
constexpr std::size_t kLayoutSlicePoints = 8192;

} // namespace

TiledMerge::TiledMerge(const PolarityRuns &runs, std::size_t points, std::size_t cellPoints,
                       geometry::ThreadPool *pool, const std::function<void(double)> &check,
                       double at)
    : runs_(runs), perCell_(std::max(cellPoints, points / kMaxMergeSlabs + 1))
{
    const std::size_t perRow =
        std::max(perCell_, static_cast<std::size_t>(std::sqrt(double(points) * double(perCell_))));
    const double grid = Clip::ClipperD(kUnionPrecision).Scale();
    firstBound_.assign(runs.size() + 1, 0);
    for (std::size_t r = 0; r < runs.size(); ++r)
        firstBound_[r + 1] = firstBound_[r] + runs[r].second.size();
    bounds_.resize(firstBound_.back());
    // The paths in slices, each slice's bounds and row samples taken apart: this pass is
    // the first to read the points the workers outlined, and alone it was most of the
    // layout's time.
    struct Slice
    {
        std::size_t run;
        std::size_t from;
        std::size_t to;
        std::size_t firstPoint;
    };
    std::vector<Slice> slices;
    {
        std::size_t seen = 0;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            std::size_t slicePoints = kLayoutSlicePoints;
            for (std::size_t k = 0; k < runs[r].second.size(); ++k) {
                if (slicePoints >= kLayoutSlicePoints) {
                    slices.push_back({r, k, k, seen});
                    slicePoints = 0;
                }
                slices.back().to = k + 1;
                slicePoints += runs[r].second[k].size();
                seen += runs[r].second[k].size();
            }
        }
    }
    std::vector<std::optional<SlabSamples>> sampled(slices.size());
    const auto sample = [&](std::size_t s) {
        const Slice &slice = slices[s];
        SlabSamples &ys = sampled[s].emplace(perRow, slice.firstPoint);
        for (std::size_t k = slice.from; k < slice.to; ++k) {
            const Clip::PathD &path = runs[slice.run].second[k];
            for (const Clip::PointD &p : path)
                ys.add(p.y);
            bounds_[firstBound_[slice.run] + k] = boundsOf(path);
        }
    };
    eachOn(pool, slices.size(), sample, check, at);
    SlabSamples ys(perRow);
    bool apart = true;
    for (std::optional<SlabSamples> &slice : sampled)
        apart = apart && ys.append(*slice);
    if (!apart) {
        ys = SlabSamples(perRow);
        for (const auto &run : runs)
            for (const Clip::PathD &path : run.second)
                for (const Clip::PointD &p : path)
                    ys.add(p.y);
    }
    sampled.clear();
    rows_.emplace(std::move(ys), perRow, grid);
    const MergeSlabs &rows = *rows_;
    rowOf_.resize(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r)
        rowOf_[r].resize(runs[r].second.size());
    eachOn(
        pool, slices.size(),
        [&](std::size_t s) {
            const Slice &slice = slices[s];
            for (std::size_t k = slice.from; k < slice.to; ++k) {
                const Bounds &b = bounds_[firstBound_[slice.run] + k];
                const int first = rows.slabOf(b.minY);
                rowOf_[slice.run][k] = first == rows.slabOf(b.maxY) ? first : -1;
            }
        },
        check, at);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        std::size_t chunkPoints = 0;
        for (std::size_t k = 0; k < runs[r].second.size(); ++k) {
            if (rowOf_[r][k] >= 0)
                continue;
            const Clip::PathD &path = runs[r].second[k];
            // Chunks of the run's spread shapes in file order, cut side by side.
            if (spread_.empty() || spread_.back().run != r || chunkPoints >= kSpreadChunkPoints) {
                spread_.push_back({r, {}, {}});
                chunkPoints = 0;
            }
            spread_.back().paths.push_back(k);
            chunkPoints += path.size();
        }
    }
}

void TiledMerge::splitSpread(std::size_t chunk)
{
    SpreadChunk &here = spread_[chunk];
    Clip::PathsD paths;
    paths.reserve(here.paths.size());
    for (std::size_t k : here.paths)
        paths.push_back(runs_[here.run].second[k]);
    here.parts = rows_->split(paths);
}

void TiledMerge::layOutCells(geometry::ThreadPool *pool, const std::function<void(double)> &check,
                             double at)
{
    const PolarityRuns &runs = runs_;
    const MergeSlabs &rows = *rows_;
    const std::size_t rowCount = static_cast<std::size_t>(rows.count());
    const double grid = Clip::ClipperD(kUnionPrecision).Scale();
    // Parts per row and run: the shapes reaching more than one cell, cut into rows first.
    // Only the runs a row holds: a layer of thousands of polarity runs held an entry for
    // every run in every row and cell, gigabytes of empty lists.
    std::vector<std::vector<RunPaths>> &cutRows = cutRows_;
    cutRows.assign(rowCount, {});
    for (SpreadChunk &chunk : spread_) {
        for (std::size_t row = 0; row < chunk.parts.size(); ++row) {
            if (chunk.parts[row].empty())
                continue;
            std::vector<RunPaths> &into = cutRows[row];
            if (into.empty() || into.back().first != chunk.run)
                into.emplace_back(chunk.run, Clip::PathsD());
            for (Clip::PathD &part : chunk.parts[row])
                into.back().second.push_back(std::move(part));
        }
    }
    std::vector<SpreadChunk>().swap(spread_);
    // The shapes within each row, by run in file order.
    struct InRow
    {
        std::size_t run;
        std::size_t index;
    };
    std::vector<std::vector<InRow>> inRow(rowCount);
    for (std::size_t r = 0; r < runs.size(); ++r)
        for (std::size_t k = 0; k < runs[r].second.size(); ++k)
            if (rowOf_[r][k] >= 0)
                inRow[static_cast<std::size_t>(rowOf_[r][k])].push_back({r, k});
    std::vector<std::optional<MergeSlabs>> columns(rowCount);
    std::vector<std::vector<std::vector<CellRun>>> rowCells(rowCount);
    // Each row's columns from the points that lie in it (its whole shapes and parts of each
    // run in turn), then its shapes handed to its cells or, spanning its columns, to the
    // shapes it cuts into them. Rows are apart from one another.
    const auto layOutRow = [&](std::size_t row) {
        const std::vector<InRow> &shapes = inRow[row];
        const std::vector<RunPaths> &cuts = cutRows[row];
        SlabSamples xs(perCell_);
        // Run by run, each run's whole shapes before its parts; both lists go by run.
        std::size_t next = 0;
        std::size_t nextCut = 0;
        while (next < shapes.size() || nextCut < cuts.size()) {
            const std::size_t r =
                std::min(next < shapes.size() ? shapes[next].run : runs.size(),
                         nextCut < cuts.size() ? cuts[nextCut].first : runs.size());
            for (; next < shapes.size() && shapes[next].run == r; ++next)
                for (const Clip::PointD &p : runs[r].second[shapes[next].index])
                    xs.add(p.x);
            if (nextCut < cuts.size() && cuts[nextCut].first == r) {
                for (const Clip::PathD &path : cuts[nextCut].second)
                    for (const Clip::PointD &p : path)
                        xs.add(p.x);
                ++nextCut;
            }
        }
        if (xs.empty())
            xs.add(0.0);
        columns[row].emplace(std::move(xs), perCell_, grid);
        const MergeSlabs &cols = *columns[row];
        std::vector<std::vector<CellRun>> &cells = rowCells[row];
        cells.assign(static_cast<std::size_t>(cols.count()), {});
        std::vector<InRow> spanning;
        for (const InRow &shape : shapes) {
            const Bounds &b = bounds_[firstBound_[shape.run] + shape.index];
            const int c = cols.slabOf(b.minX);
            if (c == cols.slabOf(b.maxX)) {
                std::vector<CellRun> &cell = cells[static_cast<std::size_t>(c)];
                if (cell.empty() || cell.back().run != shape.run)
                    cell.push_back({shape.run, {}, {}});
                cell.back().whole.push_back(shape.index);
            } else {
                spanning.push_back(shape);
            }
        }
        if (spanning.empty())
            return;
        // The shapes spanning the row's columns join its parts, after those of their run.
        std::vector<RunPaths> merged;
        merged.reserve(cuts.size() + spanning.size());
        std::size_t from = 0;
        for (RunPaths &cut : cutRows[row]) {
            for (; from < spanning.size() && spanning[from].run < cut.first; ++from) {
                if (merged.empty() || merged.back().first != spanning[from].run)
                    merged.emplace_back(spanning[from].run, Clip::PathsD());
                merged.back().second.push_back(
                    runs[spanning[from].run].second[spanning[from].index]);
            }
            merged.push_back(std::move(cut));
            for (; from < spanning.size() && spanning[from].run == merged.back().first; ++from)
                merged.back().second.push_back(
                    runs[spanning[from].run].second[spanning[from].index]);
        }
        for (; from < spanning.size(); ++from) {
            if (merged.empty() || merged.back().first != spanning[from].run)
                merged.emplace_back(spanning[from].run, Clip::PathsD());
            merged.back().second.push_back(runs[spanning[from].run].second[spanning[from].index]);
        }
        cutRows[row] = std::move(merged);
    };
    eachOn(pool, rowCount, layOutRow, check, at);
    columns_.clear();
    columns_.reserve(rowCount);
    for (std::optional<MergeSlabs> &cols : columns)
        columns_.push_back(std::move(*cols));
    firstCell_.assign(rowCount + 1, 0);
    for (std::size_t r = 0; r < rowCount; ++r)
        firstCell_[r + 1] = firstCell_[r] + static_cast<std::size_t>(columns_[r].count());
    cells_.clear();
    cells_.reserve(firstCell_.back());
    for (std::vector<std::vector<CellRun>> &row : rowCells)
        for (std::vector<CellRun> &cell : row)
            cells_.push_back(std::move(cell));
    cellPieces_.resize(cells_.size());
    rowRings_.resize(rowCount);
    rowCut_.assign(rowCount, false);
    cellsLeft_.resize(rowCount);
    for (std::size_t r = 0; r < rowCount; ++r)
        cellsLeft_[r] = firstCell_[r + 1] - firstCell_[r];
}

void TiledMerge::splitRow(std::size_t row)
{
    const StepDone done{*this, [this, row] { rowCut_[row] = true; }};
    for (RunPaths &cut : cutRows_[row]) {
        if (cut.second.empty())
            continue;
        std::vector<Clip::PathsD> parts = columns_[row].split<true>(cut.second);
        for (std::size_t c = 0; c < parts.size(); ++c)
            if (!parts[c].empty())
                cells_[firstCell_[row] + c].push_back({cut.first, {}, std::move(parts[c])});
    }
    std::vector<RunPaths>().swap(cutRows_[row]);
}

void TiledMerge::mergeCell(std::size_t index, bool skip)
{
    // The last row whose cells begin at or before this one.
    const std::size_t row = static_cast<std::size_t>(
        std::upper_bound(firstCell_.begin(), firstCell_.end(), index) - firstCell_.begin() - 1);
    const StepDone done{*this, [this, row] { --cellsLeft_[row]; }};
    if (!awaitStep([this, row] { return rowCut_[row]; }) || skip)
        return;
    std::vector<CellRun> &cell = cells_[index];
    // Whole shapes came in run order, parts after them: by run, then a run's parts before
    // its whole shapes, as the runs were merged when every cell held every run.
    std::stable_sort(cell.begin(), cell.end(),
                     [](const CellRun &a, const CellRun &b) { return a.run < b.run; });
    // The cell's sides. Cut parts follow them outside their shape, to and fro, and parts
    // of shapes next to each other lie along them too: handed many such edges over one
    // another, the boolean engine has filled a hole opening onto a side (the part of a
    // pour's clearance across a column line). Each run's parts go in with the edges along
    // the sides cancelled as the join cancels them, which leaves every winding off the
    // sides as it was, so the run fills what it filled.
    const std::size_t column = index - firstCell_[row];
    const std::vector<double> &rowLines = rows_->lines();
    const std::vector<double> &columnLines = columns_[row].lines();
    const std::vector<double> sidesY{rowLines[row], rowLines[row + 1]};
    const std::vector<double> sidesX{columnLines[column], columnLines[column + 1]};
    std::vector<Clip::PathsD> parts;
    parts.reserve(cell.size());
    OrderedMerge merge;
    for (std::size_t at = 0; at < cell.size();) {
        const std::size_t r = cell[at].run;
        PathRefs shapes;
        std::size_t end = at;
        std::vector<Clip::PathsD> cut;
        for (; end < cell.size() && cell[end].run == r; ++end)
            if (!cell[end].parts.empty())
                cut.push_back(std::move(cell[end].parts));
        if (!cut.empty()) {
            parts.push_back(MergeSlabs::join(std::move(cut), sidesY, sidesX));
            for (const Clip::PathD &part : parts.back())
                shapes.push_back(&part);
        }
        for (std::size_t k = at; k < end; ++k)
            for (std::size_t w : cell[k].whole)
                shapes.push_back(&runs_[r].second[w]);
        merge.add(runs_[r].first, std::move(shapes));
        at = end;
    }
    cellPieces_[index] = merge.result();
    std::vector<CellRun>().swap(cell);
}

void TiledMerge::joinRow(std::size_t row)
{
    if (!awaitStep([this, row] { return cellsLeft_[row] == 0; }))
        return;
    std::vector<Clip::PathsD> pieces;
    for (std::size_t c = firstCell_[row]; c < firstCell_[row + 1]; ++c)
        if (!cellPieces_[c].empty())
            pieces.push_back(std::move(cellPieces_[c]));
    Clip::PathsD rings = MergeSlabs::join(std::move(pieces), {}, columns_[row].interiorLines());
    const std::vector<double> &lines = rows_->lines();
    const double below = row > 0 ? lines[row] : std::numeric_limits<double>::quiet_NaN();
    const double above =
        row + 2 < lines.size() ? lines[row + 1] : std::numeric_limits<double>::quiet_NaN();
    RowRings &out = rowRings_[row];
    for (Clip::PathD &ring : rings) {
        bool cut = false;
        for (std::size_t n = 0; n < ring.size() && !cut; ++n) {
            const Clip::PointD &a = ring[n];
            const Clip::PointD &b = ring[n + 1 < ring.size() ? n + 1 : 0];
            cut = a.y == b.y && (a.y == below || a.y == above);
        }
        (cut ? out.cut : out.whole).push_back(std::move(ring));
    }
    finishRings(out.whole, out.shapes);
    Clip::PathsD().swap(out.whole);
}

std::vector<FabricationShape> TiledMerge::takeShapes()
{
    std::vector<FabricationShape> shapes;
    std::size_t count = 0;
    for (const RowRings &row : rowRings_)
        count += row.shapes.size();
    shapes.reserve(count);
    for (RowRings &row : rowRings_) {
        for (FabricationShape &shape : row.shapes)
            shapes.push_back(std::move(shape));
        std::vector<FabricationShape>().swap(row.shapes);
    }
    return shapes;
}

Clip::PathsD TiledMerge::join(geometry::ThreadPool *pool)
{
    std::vector<Clip::PathsD> cut;
    for (RowRings &row : rowRings_)
        if (!row.cut.empty())
            cut.push_back(std::move(row.cut));
    rowRings_.clear();
    return MergeSlabs::join(std::move(cut), rows_->interiorLines(), {}, pool);
}

void TiledMerge::abandonSteps()
{
    {
        std::lock_guard<std::mutex> lock(stepMutex_);
        abandoned_ = true;
    }
    stepDone_.notify_all();
}

template <typename Ready> bool TiledMerge::awaitStep(const Ready &ready)
{
    std::unique_lock<std::mutex> lock(stepMutex_);
    stepDone_.wait(lock, [&] { return abandoned_ || ready(); });
    return !abandoned_;
}

std::vector<FabricationShape> tiledMerge(const PolarityRuns &runs, std::size_t points,
                                         std::size_t cellPoints,
                                         const std::function<void(double)> &check)
{
    geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
    TiledMerge plan(runs, points, cellPoints, &pool, check, 0.5);
    {
        SharedEach(pool, plan.spreadCount(), [&plan](std::size_t c) {
            plan.splitSpread(c);
        }).finish(check, 0.5, 0.5);
        plan.layOutCells(&pool, check, 0.5);
        // The rows' cuts, the cells and the rows' joins as one stage.
        const std::size_t rows = plan.rowCount();
        const std::size_t cells = plan.cellCount();
        SharedEach stage(pool, 2 * rows + cells, [&plan, rows, cells](std::size_t k) {
            if (k < rows)
                plan.splitRow(k);
            else if (k < rows + cells)
                plan.mergeCell(k - rows);
            else
                plan.joinRow(k - rows - cells);
        });
        try {
            stage.finish(check, 0.5, 0.95);
        } catch (...) {
            // Before the stage's end waits for the steps begun.
            plan.abandonSteps();
            throw;
        }
    }
    check(0.95);
    std::vector<FabricationShape> shapes = plan.takeShapes();
    Clip::PathsD joined = plan.join(&pool);
    for (FabricationShape &shape : finishInSpans(pool, joined))
        shapes.push_back(std::move(shape));
    return shapes;
}

} // namespace pcbmerge
