/*
 * Runs the worker thread that loads a program into a tri-dexel stock, cuts its moves and publishes
 * meshes. The loop in run sleeps until there is work and copies the command state under the
 * session mutex. It then calls load or step, which parse, cut and mesh with the mutex free and
 * take it again to store results. Before storing, they compare loadGeneration and commandSerial
 * with the values copied earlier, so outdated work is dropped or redone. Stock, program, mesh
 * cache and cutPosition belong to this thread alone and need no lock.
 */
#include "TriDexelCutting.h"
#include "TriDexelStock.h"
#include "internal/Messages.h"
#include "internal/TriDexelSession.h"

#include <stocksim/SessionClock.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <variant>

namespace tridexel {

namespace {

using Clock = stocksim::SessionClock;
// Indexed by speed preset: the summed pace of moves at which step ends a chunk. Preset 4 ends its
// chunks by move count instead.
constexpr double kBudgets[5] = {16, 32, 64, 256, 1024};
constexpr std::uint64_t kChunkMoves = 1024;
constexpr std::uint64_t kFirstChunkMoves = 256;
// Dexel cells a slice of a chunk visits before the worker looks at its commands again: some tens
// of milliseconds of cutting, so a pause or stop does not wait out a whole chunk.
constexpr double kSliceCells = 4e6;
// Counted from the end of one mesh build, so slow meshing cannot take up all the time between
// chunks.
constexpr auto kPublishInterval = std::chrono::milliseconds(200);
constexpr auto kPacingWait = std::chrono::milliseconds(20);

// Whole-stock mesh, block delta or the stock as it is drawn, whichever the load asked for.
using DrawnStock = std::shared_ptr<const TriDexelDrawnStock>;
using Published = std::variant<std::monostate, TriDexelMesh, TriDexelMeshDelta, DrawnStock>;

struct Worker
{
    TriDexelSimulation &s;
    TriDexelProgram program;
    std::unique_ptr<TriDexelStock> stock;
    bool blockMeshing = false;
    bool reuseMeshBlocks = false;
    // 0 means no thinning: buildMesh then returns the full mesh or a block delta instead of a
    // DrawnStock.
    std::size_t drawnTriangles = 0;
    TriDexelMeshCache meshCache;
    // Moves [0, cutPosition) are already cut into the stock; it is a count, so 0 is the uncut
    // block.
    std::uint64_t cutPosition = 0;
    // Makes hasWork true even when targetMove equals cutPosition, so that a step cut short or
    // overtaken by a command is followed by another one.
    bool retryPending = false;
    // loadGeneration as it was when the current request was taken; a difference means the results
    // no longer belong to the session.
    std::uint64_t takenGeneration = 0;
    Clock::TimePoint stockBuiltTime{};
    Clock::TimePoint lastPublishTime{};
    std::function<void(std::uint64_t)> sliceObserver;

    explicit Worker(TriDexelSimulation &session) : s(session) {}

    void run();
    bool hasWork() const;
    bool chunkUnwanted(std::uint64_t end, std::uint64_t serialAtStart) const;
    void load(TriDexelLoadRequest request);
    void step(bool runningAtStart, std::uint64_t target, int preset, std::uint64_t serialAtStart);
    Published buildMesh(bool fullRebuild);
    void publish(Published &published);
    void fail(const char *message);
};

// Mutex held. Reaching the target lets the thread sleep, but publishPending and retryPending still
// wake it for a step that may cut nothing and only meshes or settles the status.
bool Worker::hasWork() const
{
    if (s.quitRequested || s.resetRequested || s.pendingLoad)
        return true;
    return s.status.loaded &&
           (retryPending || s.publishPending || s.status.running || s.targetMove != cutPosition);
}

// Mutex held: whether the commands since the step began want none of the rest of its chunk. A
// forward seek or a play still wants it all.
bool Worker::chunkUnwanted(std::uint64_t end, std::uint64_t serialAtStart) const
{
    if (s.quitRequested || s.resetRequested || s.pendingLoad)
        return true;
    if (s.commandSerial == serialAtStart)
        return false;
    // For a chunk ending at 3000, a seek to 5000 keeps it going and a seek to 2000 gives it up. A
    // pause counts only while it is the latest command, since a later play or seek overrides it.
    return s.targetMove < end || (s.pausePending && s.commandSerial == s.pauseSerial);
}

// Call without the mutex: it reads only worker state and may take long. The load options decide
// which alternative comes back, and publish later picks the session field by it.
Published Worker::buildMesh(bool fullRebuild)
{
    if (blockMeshing)
        return collectTriDexelMeshDelta(*stock, fullRebuild);
    // Thinned and flattened here, outside the lock, so that the reader's thread only uploads.
    if (reuseMeshBlocks && drawnTriangles > 0)
        return std::make_shared<const TriDexelDrawnStock>(
            buildTriDexelDrawnStockReusing(*stock, meshCache, drawnTriangles));
    // The cache is only passed on when reuse is on; without it the mesh is built from the stock
    // alone.
    TriDexelMesh mesh = reuseMeshBlocks ? buildTriDexelDualContourMeshReusing(*stock, meshCache)
                                        : buildTriDexelDualContourMesh(*stock);
    if (drawnTriangles == 0)
        return mesh;
    thinTriDexelMeshForDrawing(mesh, drawnTriangles);
    auto drawn = std::make_shared<TriDexelDrawnStock>();
    drawn->pieces.push_back(
        std::make_shared<const std::vector<float>>(flatTriDexelMeshVertices(mesh)));
    return drawn;
}

// Mutex held. The content is moved out, so published is spent afterwards. An empty variant, which
// step has when no publish is due, matches no branch.
void Worker::publish(Published &published)
{
    if (auto *mesh = std::get_if<TriDexelMesh>(&published)) {
        s.stockMesh = std::move(*mesh);
        s.stockMeshReady = true;
    } else if (auto *delta = std::get_if<TriDexelMeshDelta>(&published)) {
        // Flags are cleared at hand-over, not when the delta is built, so a delta that step drops
        // does not clear them here. The chunk list is read before commitTriDexelDelta, which takes
        // the delta by non-const reference.
        for (const TriDexelMeshChunk &chunk : delta->chunks)
            stock->dirtyBlocks[chunk.blockIndex] = 0;
        if (delta->trackerMask && stock->topFaceFootprint)
            stock->topFaceFootprint->changed = false;
        commitTriDexelDelta(s, *delta);
    } else if (auto *drawn = std::get_if<DrawnStock>(&published)) {
        s.drawnStock = std::move(*drawn);
    }
}

// Builds everything with the mutex free and installs it in one locked block at the end, so readers
// never see a new path with an old stock. Exceptions pass to run, which calls fail.
void Worker::load(TriDexelLoadRequest request)
{
    // Freed before the new stock is built, so the two grids are not in memory together.
    stock.reset();
    meshCache = {};
    program = parseTriDexelProgram(request.text, request.options);
    request.text.clear();
    auto segments = std::make_shared<std::vector<TriDexelPathSegment>>();
    segments->reserve(program.moves.size());
    std::vector<TriDexelSourcePosition> cursor;
    cursor.reserve(program.moves.size());
    bool rotates = false;
    // Segments and cursor get one entry per move, so index i means the same move in both and in
    // program.moves.
    for (const TriDexelMove &m : program.moves) {
        segments->push_back({float(m.startPosition[0]), float(m.startPosition[1]),
                             float(m.startPosition[2]), float(m.endPosition[0]),
                             float(m.endPosition[1]), float(m.endPosition[2]), m.kind == 1});
        cursor.push_back({m.sourceLine, m.lineFraction});
        // Components 1 and 2 must both be near zero at both ends of the move. The negated test
        // also counts a NaN as rotating, and one such move turns top-face tracking off for the
        // whole program.
        for (const Quat *q : {&m.startRotation, &m.endRotation}) {
            if (!(std::fabs((*q)[1]) < 1e-9 && std::fabs((*q)[2]) < 1e-9))
                rotates = true;
        }
    }
    TriDexelLoadOptions options = request.options;
    options.trackTopFace = options.trackTopFace && options.blockMeshing && !rotates;
    blockMeshing = options.blockMeshing;
    // Block meshing excludes the other two modes, so buildMesh never has to combine a delta with
    // cache reuse or thinning.
    reuseMeshBlocks = options.reuseMeshBlocks && !blockMeshing;
    drawnTriangles = blockMeshing ? 0 : options.drawnTriangles;
    stock = std::make_unique<TriDexelStock>(TriDexelBox{program.stockMin, program.stockMax},
                                            request.cellSize, program.cylinderStock, options);
    // elapsedSeconds counts from here, which leaves out parsing and building the stock.
    stockBuiltTime = s.clock->now();
    cutPosition = 0;
    Published mesh = buildMesh(true);

    const std::lock_guard<std::mutex> lock(s.mutex);
    // The generation moved on during the build: nothing is installed, and status and workerBusy
    // stay as they are.
    if (s.loadGeneration != takenGeneration)
        return;
    TriDexelStatus &st = s.status;
    st.loading = false;
    st.loaded = true;
    st.running = false;
    st.failed = false;
    s.workerBusy = false;
    st.currentMove = 0;
    st.moveCount = program.moves.size();
    st.elapsedSeconds = 0;
    st.text = msg::kSimulationReady;
    for (std::size_t i = 0; i < 16; ++i)
        st.displayTransform[i] = float(program.displayTransform[i]);
    for (std::size_t a = 0; a < 3; ++a) {
        st.stockMin[a] = float(program.stockMin[a]);
        st.stockMax[a] = float(program.stockMax[a]);
    }
    s.pathSegments = std::move(segments);
    s.sourceCursor = std::move(cursor);
    updateTriDexelCutterStatus(st, program, 0);
    // Equal to cutPosition, so the thread sleeps after loading until a command asks for more.
    s.targetMove = 0;
    publish(mesh);
    lastPublishTime = s.clock->now();
}

// Cuts one chunk towards target, publishes if due and settles the status. The arguments are the
// copies made by run, so a long program takes many rounds and commands are read anew before each.
void Worker::step(bool runningAtStart, std::uint64_t target, int preset,
                  std::uint64_t serialAtStart)
{
    if (!stock)
        return;
    // Cuts cannot be undone, so a seek back starts from the full block. From move 5000 to 4990
    // this recuts all 4990 moves, in five steps of at most 1024 when not running.
    if (target < cutPosition) {
        resetTriDexelStock(*stock);
        cutPosition = 0;
    }
    const std::uint64_t a = cutPosition;
    const std::uint64_t count = program.moves.size();
    std::uint64_t end = 0;
    if (runningAtStart && preset == 4) {
        // With target 3000 the steps from the start end at 256, 1280, 2304 and 3000. The short
        // first one brings the first picture of cutting sooner.
        end = std::min(a + (a == 0 ? kFirstChunkMoves : kChunkMoves), target);
    } else if (runningAtStart) {
        // The small margin lets sums that fall just under the budget by rounding still reach it.
        // At preset 0, moves of pace 5 add up to 5, 10, 15, 20, so the chunk ends after the
        // fourth.
        const double budget = kBudgets[preset] - 1e-9;
        const std::uint64_t limit = std::min(a + kChunkMoves, target);
        end = a;
        // When a equals the limit, end stays at a: an empty chunk that can still be published.
        if (a < limit) {
            double sum = 0;
            end = limit;
            for (std::uint64_t i = a; i < limit; ++i) {
                sum += program.moves[i].pace;
                if (sum >= budget) {
                    end = i + 1;
                    break;
                }
            }
        }
    } else {
        end = std::min(a + kChunkMoves, target);
    }
    // The observer is called before the mutex is taken, so it may lock the session itself without
    // deadlock. The chunkUnwanted result decides whether the rest of the chunk is still cut.
    cutPosition = cutTriDexelMovesInSlices(*stock, program, a, end, kSliceCells,
                                           [&](std::uint64_t reached) {
                                               cutPosition = reached;
                                               if (sliceObserver)
                                                   sliceObserver(reached);
                                               const std::lock_guard<std::mutex> lock(s.mutex);
                                               return chunkUnwanted(end, serialAtStart);
                                           });
    // The stock is valid up to cutPosition, and the next step goes on from there or resets,
    // depending on the new target.
    if (cutPosition < end) {
        retryPending = true;
        return;
    }
    // Taken before meshing, so elapsedSeconds leaves out the mesh of this step.
    const Clock::TimePoint t = s.clock->now();
    const bool publishNow =
        a == 0 || end == target || end == count || t - lastPublishTime >= kPublishInterval;
    if (publishNow) {
        // A seek back since the step began throws the chunk's stock away: no mesh of it.
        const std::lock_guard<std::mutex> lock(s.mutex);
        if (s.loadGeneration != takenGeneration)
            return;
        if (s.commandSerial != serialAtStart && s.targetMove < end) {
            retryPending = true;
            return;
        }
    }
    Published mesh;
    if (publishNow) {
        mesh = buildMesh(false);
        lastPublishTime = s.clock->now();
    }

    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        // Checked again because the mutex was free while meshing, and a load or seek may have come
        // in.
        if (s.loadGeneration != takenGeneration)
            return;
        // A view following a run may seek on every frame, faster than a chunk is cut: a command
        // since the step began that still wants the chunk gets it shown, but the running state
        // and text stay what the command set until the next step settles them.
        const bool superseded = s.commandSerial != serialAtStart;
        if (superseded) {
            retryPending = true;
            if (s.targetMove < end)
                return;
        }
        TriDexelStatus &st = s.status;
        st.currentMove = end;
        updateTriDexelCutterStatus(st, program, end);
        st.elapsedSeconds = std::chrono::duration<double>(t - stockBuiltTime).count();
        if (!superseded) {
            s.workerBusy = false;
            // A run ends by itself at its target; otherwise running stays set and the next chunk
            // follows.
            if (end == target)
                st.running = false;
            if (end >= count) {
                s.targetMove = end;
                st.text = msg::kComplete;
            } else {
                st.text = st.running ? msg::kSimulating : msg::kPaused;
            }
        }
        if (publishNow) {
            publish(mesh);
            if (!superseded && end == target)
                s.publishPending = false;
        }
        // Goes straight back to run, skipping the pacing wait, so that the new command is taken up
        // at once.
        if (superseded)
            return;
    }
    s.wakeCondition.notify_one();

    // Presets 0 to 3 rest up to 20 ms after each chunk, which caps them at about 50 chunks a
    // second. A new command or preset ends the rest early.
    if (runningAtStart && preset < 4) {
        std::unique_lock<std::mutex> lock(s.mutex);
        s.clock->waitUntil(s.wakeCondition, lock, s.clock->now() + kPacingWait, [&] {
            return s.quitRequested || s.pendingLoad || s.commandSerial != serialAtStart ||
                   s.speedPreset != preset;
        });
    }
}

// Turns an exception from load or step into the failed status. With loaded false, hasWork ignores
// targets until the next load.
void Worker::fail(const char *message)
{
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (s.loadGeneration != takenGeneration)
        return;
    TriDexelStatus &st = s.status;
    st.loading = st.loaded = st.running = false;
    st.failed = true;
    s.workerBusy = false;
    s.publishPending = false;
    st.text = message;
    // An exception may have left the stock half cut, so it is dropped with its cache.
    stock.reset();
    meshCache = {};
}

void Worker::run()
{
    for (;;) {
        std::optional<TriDexelLoadRequest> request;
        bool runningAtStart = false;
        std::uint64_t target = 0, serialAtStart = 0;
        int preset = 4;
        {
            std::unique_lock<std::mutex> lock(s.mutex);
            s.wakeCondition.wait(lock, [&] { return hasWork(); });
            if (s.quitRequested)
                return;
            if (s.resetRequested) {
                s.resetRequested = false;
                if (!s.pendingLoad) {
                    // Freeing a large stock can take time, so it happens unlocked. With a load
                    // pending this is skipped, because load drops the old stock itself.
                    lock.unlock();
                    stock.reset();
                    meshCache = {};
                    program = TriDexelProgram();
                    cutPosition = 0;
                    retryPending = false;
                    continue;
                }
            }
            if (s.pendingLoad) {
                request = std::move(s.pendingLoad);
                // Moving from an optional leaves it engaged; without the reset hasWork would see
                // the same load again.
                s.pendingLoad.reset();
                // Read under the same lock as the request, so the two belong together.
                takenGeneration = s.loadGeneration;
            }
            // Only the worker knows how far the cut has come, so a pause gets its target here. If
            // a later command changed commandSerial, its own targetMove stands.
            if (s.pausePending && s.commandSerial == s.pauseSerial)
                s.targetMove = cutPosition;
            s.pausePending = false;
            runningAtStart = s.status.running;
            target = s.targetMove;
            preset = s.speedPreset;
            serialAtStart = s.commandSerial;
            sliceObserver = s.sliceObserver;
            retryPending = false;
            // Stays set through retries and is cleared once load, step or fail has settled the
            // status.
            s.workerBusy = true;
        }
        try {
            if (request)
                load(std::move(*request));
            else
                step(runningAtStart, target, preset, serialAtStart);
        } catch (const std::exception &e) {
            fail(e.what());
        }
    }
}

} // namespace

// Returns once run sees quitRequested; the stock is then freed on this thread.
void runTriDexelWorker(TriDexelSimulation &session)
{
    Worker worker(session);
    try {
        worker.run();
    } catch (...) {
        // Only the thread library fails here; nothing may leave the thread. The session stays
        // as it was and its destructor still joins.
    }
}

} // namespace tridexel
