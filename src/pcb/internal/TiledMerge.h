#pragma once

// The polarity merge of a large layer on a grid of cells, each merged on its own, the cells
// joined again where they meet.

#include "internal/MergeSlabs.h"
#include "internal/PolarityMerge.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace pcbmerge {

// The polarity merge of a large layer on a grid of cells. One boolean run costs its scan
// lines times the edges each crosses, so a run over the whole layer crosses every shape of
// the layer's width on every line; in a cell only the shapes near it. Rows hold about
// sqrt(points * cellPoints) points and each row is cut into columns of cellPoints, so cells
// are about square in content. A shape within one cell is handed to it whole; one that
// reaches further (a pour, a long stroke, a negative image's field) is cut into its parts
// per cell, rows first and then the columns of each row, so no cell merges more than what
// lies in its rectangle and none needs cutting back to it. Every cell merges its runs in
// file order; the cells are then joined where they meet.
class TiledMerge
{
public:
    // Lays the runs out on the rows: with a pool on its workers and this thread (check is
    // told `at`), without one here (it waits on nothing, so it may be a worker's task). The
    // shapes reaching past one row are cut by splitSpread() and the cells laid out by
    // layOutCells() after.
    TiledMerge(const PolarityRuns &runs, std::size_t points, std::size_t cellPoints,
               geometry::ThreadPool *pool = nullptr, const std::function<void(double)> &check = {},
               double at = 0.0);

    std::size_t spreadCount() const { return spread_.size(); }

    // Cuts one chunk of the shapes reaching past one row into rows; chunks are apart from
    // one another.
    void splitSpread(std::size_t chunk);

    // Lays the runs out on the cells, once every spread chunk is cut. With a pool the rows'
    // columns and cells are laid out on its workers and this thread (check is told `at`).
    void layOutCells(geometry::ThreadPool *pool = nullptr,
                     const std::function<void(double)> &check = {}, double at = 0.0);

    std::size_t rowCount() const { return columns_.size(); }
    std::size_t cellCount() const { return cells_.size(); }

    // The row, cell and join steps may run as one stage, taken in that order: a cell waits
    // for its row's cut and a row's join for its cells (both already begun elsewhere), so
    // the workers go on to the next row's cells while the last cuts or cells of others run.
    // A step that fails still counts as done, so nothing waits for it; the stage then fails.

    // Cuts the shapes spanning the row's columns into its cells. Rows are apart from one
    // another.
    void splitRow(std::size_t row);

    // Merges one cell into its own slot; cells are apart from one another.
    void mergeCell(std::size_t index, bool skip = false);

    // The merged cells of one row joined along its column lines, once the row's cells are
    // merged; rows are apart from one another. Rings with an edge along the row's bottom or
    // top line are kept for join(), the others are whole.
    void joinRow(std::size_t row);

    // The shapes of the rings no row line cuts, row by row, once every row is joined; before
    // join().
    std::vector<FabricationShape> takeShapes();

    // The rings cut by a row line joined where the rows meet, once every row is joined; with
    // a pool on its workers and this thread.
    Clip::PathsD join(geometry::ThreadPool *pool = nullptr);

private:
    // Shapes of one run in a cell: indices of whole shapes into the run, and parts.
    struct CellRun
    {
        std::size_t run;
        std::vector<std::size_t> whole;
        Clip::PathsD parts;
    };
    // Paths of one run.
    using RunPaths = std::pair<std::size_t, Clip::PathsD>;

    // A run's shapes reaching past one row (indices into the run), cut into rows.
    struct SpreadChunk
    {
        std::size_t run;
        std::vector<std::size_t> paths;
        std::vector<Clip::PathsD> parts;
    };

    const PolarityRuns &runs_;
    std::size_t perCell_;
    std::optional<MergeSlabs> rows_;
    // The row of each shape within one row, -1 for the shapes cut into rows.
    std::vector<std::vector<int>> rowOf_;
    std::vector<Bounds> bounds_;
    std::vector<std::size_t> firstBound_;
    std::vector<SpreadChunk> spread_;
    std::vector<MergeSlabs> columns_;
    // Per row, the shapes of each run it holds to cut into the row's cells, by run.
    std::vector<std::vector<RunPaths>> cutRows_;
    std::vector<std::size_t> firstCell_;
    std::vector<std::vector<CellRun>> cells_;
    std::vector<Clip::PathsD> cellPieces_;
    struct RowRings
    {
        Clip::PathsD whole;
        Clip::PathsD cut;
        // The whole rings finished.
        std::vector<FabricationShape> shapes;
    };
    std::vector<RowRings> rowRings_;

    // Marks a step done when it ends, however it ends.
    struct StepDone
    {
        TiledMerge &plan;
        std::function<void()> mark;
        ~StepDone()
        {
            {
                std::lock_guard<std::mutex> lock(plan.stepMutex_);
                mark();
            }
            plan.stepDone_.notify_all();
        }
    };

public:
    // Ends the stage's waits once it has failed: a cancel between this thread taking a row's
    // cut and running it leaves the cut never done, and the row's cells taken by the workers,
    // which the stage waits for, would wait for it. The steps after then do nothing.
    void abandonSteps();

private:
    // False once the stage is abandoned.
    template <typename Ready> bool awaitStep(const Ready &ready);
    std::vector<bool> rowCut_;
    std::vector<std::size_t> cellsLeft_;
    bool abandoned_ = false;
    std::mutex stepMutex_;
    std::condition_variable stepDone_;
};

// One tiled merge on the geometry area's workers and this thread: the rows cut, then every
// cell merged as a task of its own (rows of slow cells do not hold up the rest), the cells of
// each row joined as a task, and the rows joined here.
std::vector<FabricationShape> tiledMerge(const PolarityRuns &runs, std::size_t points,
                                         std::size_t cellPoints,
                                         const std::function<void(double)> &check);

} // namespace pcbmerge
