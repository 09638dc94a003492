#include "GerberGeometryBuilder.h"

#include "PcbFabricationFile.h"
#include "internal/ApertureOutline.h"
#include "internal/BoxPath.h"
#include "internal/CutJoin.h"
#include "internal/MergeSlabs.h"
#include "internal/MergeClusters.h"
#include "internal/PolarityMerge.h"
#include "internal/StrokeOutline.h"
#include "internal/TiledMerge.h"

#include <geometry/Clipper.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>
#include <platform/Job.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

using namespace pcbmerge;
using geometry::awaitEach;
using geometry::SharedEach;

// An outline of more than this many cells' points takes the cells even on a narrow layer:
// one run joining a long ring of many local minima (a finely traced pour) is quadratic.
constexpr std::size_t kLargeOutlineCells = 2;

// Whether the cells pay for these runs: where a scan line over them crosses few edges on
// average, one run over all of them is cheaper, unless one outline is too large for it.
// The paths are those forEach(visit) hands to visit, in file order.
template <typename ForEach>
bool wantsCellsOf(const ForEach &forEach, std::size_t points, std::size_t cellPoints,
                  double tileCrossing)
{
    if (points <= cellPoints)
        return false;
    double spanned = 0.0;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    std::size_t largest = 0;
    forEach([&](const Clip::PathD &path) {
        const Bounds b = boundsOf(path);
        for (std::size_t n = 0; n < path.size(); ++n)
            spanned += std::fabs(path[n + 1 < path.size() ? n + 1 : 0].y - path[n].y);
        low = std::min(low, b.minY);
        high = std::max(high, b.maxY);
        largest = std::max(largest, path.size());
    });
    const bool narrow = !(spanned >= tileCrossing * (high - low));
    return !(narrow && largest <= kLargeOutlineCells * cellPoints);
}

bool wantsCells(const PolarityRuns &runs, std::size_t points, std::size_t cellPoints,
                double tileCrossing)
{
    const auto forEach = [&runs](const auto &visit) {
        for (const auto &run : runs)
            for (const Clip::PathD &path : run.second)
                visit(path);
    };
    return wantsCellsOf(forEach, points, cellPoints, tileCrossing);
}

// The polarity merge of a set of runs as one: on cells where they pay, else in one pass.
std::vector<FabricationShape> mergeRuns(PolarityRuns &runs, std::size_t cellPoints,
                                        double tileCrossing,
                                        const std::function<void(double)> &check)
{
    collapseStackedRuns(runs, check, 0.5);
    const std::size_t points = pointsOf(runs);
    if (wantsCells(runs, points, cellPoints, tileCrossing))
        return tiledMerge(runs, points, cellPoints, check);
    Clip::PathsD merged = mergeInOrder(runs, check);
    geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
    return finishInSpans(pool, merged);
}

// Boxes this close (in units of the boolean grid) are clustered together, so rounding onto
// the grid never makes rings of two clusters touch.
constexpr double kClusterMarginSteps = 4.0;
// Points of small clusters handed to a worker at a time.
constexpr std::size_t kClusterTaskPoints = 8192;
// Pieces whose boxes a worker takes at a time.
constexpr std::size_t kBoxSlice = 2048;

// A cluster takes the cells only above this many cells' points: a cluster of a few cells
// gains nothing from them on this thread, and loses its place beside the others on the
// workers (boards of many pads just over a cell's points measured twice as slow).
constexpr std::size_t kMinClusterCells = 8;

// The polarity merge cluster by cluster (see pcbmerge::clusterLabels): clusters come out in
// the order of their first piece, and rings of different clusters never meet, so together
// they are the layer's merge. A lone dark convex piece is taken as it is; the other small
// clusters are merged on the geometry area's workers; a cluster large enough for cells is
// merged as a layer of its own, on this thread; its paths are moved out of runs for it.
std::vector<FabricationShape> mergeByClusters(PolarityRuns &runs, std::size_t cellPoints,
                                              double tileCrossing,
                                              const std::function<void(double)> &check)
{
    const double grid = Clip::ClipperD(kUnionPrecision).Scale();
    struct Piece
    {
        std::size_t run;
        std::size_t index;
    };
    std::vector<Piece> pieces;
    std::vector<pcbmerge::MergeBox> boxes;
    std::size_t pieceCount = 0;
    for (const auto &run : runs)
        pieceCount += run.second.size();
    pieces.reserve(pieceCount);
    for (std::size_t r = 0; r < runs.size(); ++r)
        for (std::size_t k = 0; k < runs[r].second.size(); ++k)
            pieces.push_back({r, k});
    // The boxes pass over every point of the layer: in slices on the workers and this thread.
    boxes.resize(pieceCount);
    std::vector<std::size_t> labels;
    {
        geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
        geometry::eachPiece(
            pool, pieceCount, kBoxSlice,
            [&](std::size_t, std::size_t from, std::size_t to) {
                for (std::size_t p = from; p < to; ++p)
                    boxes[p] = pcbmerge::boxOf(runs[pieces[p].run].second[pieces[p].index]);
            },
            check, 0.5, 0.5);
        labels = pcbmerge::clusterLabels(boxes, kClusterMarginSteps / grid, pool, check, 0.5);
    }
    boxes.clear();
    // The pieces of each cluster in file order, bucketed by label.
    const pcbmerge::ClusterMembers clusters = pcbmerge::clusterMembers(labels);
    const std::size_t clusterCount = clusters.clusterCount();
    const std::vector<std::size_t> &first = clusters.first;
    const std::vector<std::size_t> &members = clusters.members;
    const auto pathOf = [&](std::size_t p) -> const Clip::PathD & {
        return runs[pieces[p].run].second[pieces[p].index];
    };
    // The cluster's runs in file order; with take its paths are moved out of runs.
    const auto runsOf = [&](std::size_t c, bool take) {
        PolarityRuns own;
        std::size_t lastRun = runs.size();
        for (std::size_t m = first[c]; m < first[c + 1]; ++m) {
            const Piece &piece = pieces[members[m]];
            if (piece.run != lastRun) {
                own.emplace_back(runs[piece.run].first, Clip::PathsD());
                lastRun = piece.run;
            }
            Clip::PathD &path = runs[piece.run].second[piece.index];
            if (take)
                own.back().second.push_back(std::move(path));
            else
                own.back().second.push_back(path);
        }
        return own;
    };
    std::vector<std::size_t> clusterPoints(clusterCount, 0);
    for (std::size_t p = 0; p < pieces.size(); ++p)
        clusterPoints[labels[p]] += pathOf(p).size();
    // Clusters for cells, merged on cells; the rest go to the workers in runs of clusters.
    std::vector<std::vector<FabricationShape>> results(clusterCount);
    // The large clusters with their runs, tested where they lie and moved out for the merge.
    std::vector<std::pair<std::size_t, PolarityRuns>> large;
    std::vector<bool> isLarge(clusterCount, false);
    for (std::size_t c = 0; c < clusterCount; ++c) {
        const auto forEach = [&](const auto &visit) {
            for (std::size_t m = first[c]; m < first[c + 1]; ++m)
                visit(pathOf(members[m]));
        };
        if (clusterPoints[c] > kMinClusterCells * cellPoints &&
            wantsCellsOf(forEach, clusterPoints[c], cellPoints, tileCrossing)) {
            PolarityRuns own = runsOf(c, true);
            isLarge[c] = true;
            if (collapseStackedRuns(own, check, 0.5)) {
                // What is left of a stacked spot may not pay for the cells any more.
                clusterPoints[c] = pointsOf(own);
                if (clusterPoints[c] <= kMinClusterCells * cellPoints ||
                    !wantsCells(own, clusterPoints[c], cellPoints, tileCrossing)) {
                    Clip::PathsD rings = mergeInOrder(own, {});
                    finishRings(rings, results[c]);
                    continue;
                }
            }
            large.emplace_back(c, std::move(own));
        }
    }
    const std::vector<std::pair<std::size_t, std::size_t>> tasks =
        pcbmerge::clusterRuns(clusterPoints, isLarge, kClusterTaskPoints);
    std::atomic<bool> stop{false};
    const std::function<void(double)> none;
    const auto mergeSmall = [&](std::size_t from, std::size_t to) {
        for (std::size_t c = from; c < to && !stop.load(std::memory_order_relaxed); ++c) {
            if (isLarge[c] || first[c + 1] == first[c])
                continue;
            if (first[c + 1] - first[c] == 1) {
                const Piece &piece = pieces[members[first[c]]];
                if (runs[piece.run].first)
                    continue;
                Clip::PathD ring;
                if (pcbmerge::convexOnGrid(pathOf(members[first[c]]), grid, ring)) {
                    finishRing(ring, results[c]);
                    continue;
                }
            }
            PolarityRuns own = runsOf(c, false);
            Clip::PathsD rings;
            PathRefs refs;
            if (own.size() == 1 && !own.front().first &&
                own.front().second.size() >= kMinBatchedPieces)
                refs = refsOf(own.front().second.begin(), own.front().second.end());
            if (!refs.empty() && coverOf(refs) >= kBatchCover)
                rings = unitedInBatches(refs);
            else
                rings = mergeInOrder(own, none);
            finishRings(rings, results[c]);
        }
    };
    // The large clusters' layouts, row cuts, cells and joins are all tasks on one pool with
    // the small clusters, so no large cluster waits for another's layout or join: the
    // layouts are queued first, then the cuts of the largest one's shapes across its rows,
    // the small clusters fill the workers meanwhile, and the row cuts, cells and joins of
    // every large cluster follow as each stage of all of them is done. This thread lays out
    // and joins the largest one itself.
    std::vector<std::unique_ptr<TiledMerge>> plans(large.size());
    std::size_t largest = 0;
    for (std::size_t l = 0; l < large.size(); ++l)
        if (clusterPoints[large[l].first] > clusterPoints[large[largest].first])
            largest = l;
    // The others' shapes across their rows are cut and their cells laid out in their layout's
    // task: queued after the small clusters those steps would wait for all of them.
    const auto layOut = [&](std::size_t at) {
        if (stop.load(std::memory_order_relaxed))
            return;
        plans[at] = std::make_unique<TiledMerge>(large[at].second, clusterPoints[large[at].first],
                                                 cellPoints);
        for (std::size_t chunk = 0; chunk < plans[at]->spreadCount(); ++chunk)
            plans[at]->splitSpread(chunk);
        plans[at]->layOutCells();
    };
    // The largest's joined rings are finished on the pool, the others' in their task.
    const auto joinPlan = [&](std::size_t at, geometry::ThreadPool *pool) {
        std::vector<FabricationShape> &shapes = results[large[at].first];
        shapes = plans[at]->takeShapes();
        Clip::PathsD joined = plans[at]->join(pool);
        plans[at].reset();
        if (!pool) {
            finishRings(joined, shapes);
            return;
        }
        for (FabricationShape &shape : finishInSpans(*pool, joined))
            shapes.push_back(std::move(shape));
    };
    {
        geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
        try {
            std::vector<std::future<void>> laid;
            laid.reserve(large.size());
            for (std::size_t l = 0; l < large.size(); ++l)
                if (l != largest)
                    laid.push_back(pool.enqueue(layOut, l));
            // The largest's shapes across its rows are cut ahead of the small clusters.
            std::optional<SharedEach> spread;
            if (!large.empty()) {
                plans[largest] = std::make_unique<TiledMerge>(large[largest].second,
                                                              clusterPoints[large[largest].first],
                                                              cellPoints, &pool, check, 0.5);
                spread.emplace(pool, plans[largest]->spreadCount(),
                               [&](std::size_t c) { plans[largest]->splitSpread(c); });
            }
            std::vector<std::future<void>> done;
            done.reserve(tasks.size());
            for (const auto &[from, to] : tasks)
                done.push_back(pool.enqueue(mergeSmall, from, to));
            // Progress by stages of the large clusters, then by the small ones.
            awaitEach(laid, check, 0.5, 0.52);
            if (spread)
                spread->finish(check, 0.52, 0.53);
            if (!plans.empty())
                plans[largest]->layOutCells(&pool, check, 0.53);
            // Each stage's tasks over every large cluster, in order of cluster.
            std::vector<std::pair<std::size_t, std::size_t>> rowTasks;
            std::vector<std::pair<std::size_t, std::size_t>> cellTasks;
            for (std::size_t l = 0; l < plans.size(); ++l) {
                for (std::size_t row = 0; row < plans[l]->rowCount(); ++row)
                    rowTasks.emplace_back(l, row);
                for (std::size_t cell = 0; cell < plans[l]->cellCount(); ++cell)
                    cellTasks.emplace_back(l, cell);
            }
            // The rows' cuts, the cells and the rows' joins as one stage.
            const std::size_t rows = rowTasks.size();
            const std::size_t cells = cellTasks.size();
            SharedEach stage(pool, 2 * rows + cells, [&](std::size_t k) {
                if (k < rows) {
                    plans[rowTasks[k].first]->splitRow(rowTasks[k].second);
                } else if (k < rows + cells) {
                    const auto &[l, cell] = cellTasks[k - rows];
                    plans[l]->mergeCell(cell, stop.load(std::memory_order_relaxed));
                } else {
                    const auto &[l, row] = rowTasks[k - rows - cells];
                    plans[l]->joinRow(row);
                }
            });
            try {
                stage.finish(check, 0.6, 0.87);
            } catch (...) {
                // Before the stage's end waits for the steps begun.
                for (const std::unique_ptr<TiledMerge> &plan : plans)
                    plan->abandonSteps();
                throw;
            }
            // Nothing reads the large clusters' runs after their cells.
            std::vector<std::future<void>> released;
            for (auto &cluster : large)
                for (std::future<void> &slice : releaseRuns(pool, cluster.second))
                    released.push_back(std::move(slice));
            std::vector<std::future<void>> joined;
            joined.reserve(plans.size());
            for (std::size_t l = 0; l < plans.size(); ++l)
                if (l != largest)
                    joined.push_back(pool.enqueue(joinPlan, l, nullptr));
            if (!large.empty())
                joinPlan(largest, &pool);
            awaitEach(joined, check, 0.87, 0.9);
            awaitEach(done, check, 0.9, 0.95);
            awaitEach(released, check, 0.95, 0.95);
        } catch (...) {
            stop = true;
            throw;
        }
    }
    std::vector<FabricationShape> out;
    appendInOrder(results, out);
    return out;
}

} // namespace

Clip::PathsD pcbmerge::joinAlongCuts(std::vector<Clip::PathsD> pieces,
                                     const std::vector<double> &rows,
                                     const std::vector<double> &columns, geometry::ThreadPool *pool)
{
    return MergeSlabs::join(std::move(pieces), rows, columns, pool);
}

std::vector<FabricationShape> GerberGeometryBuilder::assembleShapes(bool drillMode,
                                                                    bool outlineMode, int selection,
                                                                    JobContext *context)
{
    const auto check = [context](double fraction) {
        if (context) {
            context->throwIfCancelled();
            context->progress(fraction);
        }
    };
    flushShape();
    current_.flash = false;

    std::vector<FabricationShape> result;
    // The shapes to outline: the builder's own, or for drill and outline modes a set of
    // their own.
    std::vector<FabricationShape> work;
    const bool merging = !drillMode && !outlineMode;
    if (drillMode) {
        for (const FabricationShape &shape : shapes_) {
            // A lone move leaves a one-point shape: no hole, no slot.
            if (shape.points.size() < 2 || (selection == 1 && !shape.flash))
                continue;
            if (shape.points.front().width == 0.0f)
                result.push_back(shape);
            else
                work.push_back(shape);
        }
        if (work.empty())
            return result;
    } else if (outlineMode) {
        work = chainOutline(selection == 1 ? flashShapes_ : shapes_);
    }
    const std::vector<FabricationShape> &source =
        merging ? (selection == 1 ? flashShapes_ : shapes_) : work;

    const double scale = layer_ ? layer_->unitScale : 1.0;
    // Stroke outlines, in chunks on the geometry area's workers and this thread; the chunks
    // are gathered in file order, so the items are as one pass would give them. For the merge
    // each chunk's task also makes them the runs' paths, so the shapes are neither copied nor
    // converted after.
    constexpr std::size_t kChunk = 1024;
    const std::size_t chunkCount = geometry::piecesOf(source.size(), kChunk);
    std::vector<std::vector<MergeItem>> chunks(chunkCount);
    std::vector<std::vector<MergePath>> pathChunks(merging ? chunkCount : 0);
    const auto outlineChunk = [&](std::size_t k, std::size_t from, std::size_t to) {
        HalfCircle half;
        std::vector<MergeItem> &items = chunks[k];
        for (std::size_t n = from; n < to; ++n) {
            const FabricationShape &shape = source[n];
            if (shape.points.empty())
                continue;
            const double t =
                (shape.points.size() > 1 ? shape.points[1].width : shape.points[0].width) * scale;
            if (t == 0.0 && merging) {
                pathChunks[k].push_back(mergePath(shape, shape.oriented));
                continue;
            }
            if (t == 0.0) {
                items.push_back({shape, shape.oriented, {}});
                continue;
            }
            outlineStroke(shape, t, half, items);
            if (merging) {
                for (MergeItem &item : items)
                    pathChunks[k].push_back(mergePath(std::move(item)));
                items.clear();
            }
        }
    };
    {
        geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
        // Stroke outlines take about half of the merge.
        geometry::eachPiece(pool, source.size(), kChunk, outlineChunk, check, 0.1, 0.5);
    }
    if (!merging) {
        for (std::vector<MergeItem> &chunk : chunks)
            for (MergeItem &item : chunk)
                result.push_back(itemShape(std::move(item)));
        return result;
    }
    chunks.clear();
    std::vector<MergePath> intermediate;
    appendInOrder(pathChunks, intermediate);
    pathChunks.clear();
    if (layer_ && layer_->imageNegative)
        invertImage(intermediate);

    // Polarity runs in file order: a dark run is united with what is there, a clear run
    // cut out of it, so clear over dark is a hole and dark over clear fills it again.
    PolarityRuns runs;
    for (std::size_t k = 0; k < intermediate.size();) {
        const bool clear = intermediate[k].clear;
        Clip::PathsD run;
        for (; k < intermediate.size() && intermediate[k].clear == clear; ++k)
            if (intermediate[k].path.size() >= 3)
                run.push_back(std::move(intermediate[k].path));
        if (!run.empty())
            runs.emplace_back(clear, std::move(run));
    }
    std::vector<FabricationShape> merged =
        mergeClusters_ ? mergeByClusters(runs, mergeSlabPoints_, mergeTileCrossing_, check)
                       : mergeRuns(runs, mergeSlabPoints_, mergeTileCrossing_, check);
    // The runs' paths are freed on the workers.
    {
        geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
        for (std::future<void> &slice : releaseRuns(pool, runs))
            slice.get();
    }
    return merged;
}

double shapesArea(const std::vector<FabricationShape> &shapes)
{
    double area = 0.0;
    for (const FabricationShape &shape : shapes) {
        const std::vector<ShapePoint> &p = shape.points;
        for (std::size_t k = 0; k + 1 < p.size(); ++k)
            area += (static_cast<double>(p[k].x) * p[k + 1].y -
                     static_cast<double>(p[k + 1].x) * p[k].y);
        if (p.size() > 2 && (p.front().x != p.back().x || p.front().y != p.back().y))
            area += static_cast<double>(p.back().x) * p.front().y -
                    static_cast<double>(p.front().x) * p.back().y;
    }
    return area / 2.0;
}
