/*
 * Lets callers steer a simulation that runs on its own thread, and hands its results back. Each
 * session has one mutex: commands change the requested state under it and then wake the worker,
 * while readers copy or move published results out under the same lock. Loads and resets also drop
 * unread results, so output of an earlier program can't be taken afterwards. The cutter functions
 * at the end use no session: a move index becomes a cutter pose and size in a status, and display
 * meshes are built from that status alone.
 */
#include "TriDexelSimulation.h"

#include "internal/Messages.h"
#include "internal/TriDexelSession.h"
#include "internal/Numbers.h"

#include <stocksim/SessionClock.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tridexel {

namespace {

// Halves away from zero, in single precision as the seek and scrub fractions come.
std::uint64_t roundedMove(std::uint64_t count, float fraction)
{
    // The fraction is clamped first, so the result starts at 0 even for negative input. With 5
    // moves, 0.5 gives 2.5, which rounds to move 3.
    const float product = float(count) * std::clamp(fraction, 0.0f, 1.0f);
    return std::uint64_t(std::round(product));
}

// The caller must hold the mutex. The stock mesh itself stays allocated here; lowering its ready
// flag is enough to keep it from being taken.
void clearPublished(TriDexelSimulation &s)
{
    s.stockMeshReady = false;
    s.drawnStock.reset();
    s.pendingBlocks.clear();
    s.trackerMask.reset();
    s.removedVolume.reset();
    s.removedRegionMesh.reset();
    s.fullRebuild = false;
    s.deltaReady = false;
}

// Runs the body under the lock. A body that returns false has refused the command, and the worker
// is not woken. Notifying after the lock is released spares the worker from waking straight into a
// held mutex.
template <typename Body> void command(TriDexelSimulation &s, Body &&body)
{
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        if (!body())
            return;
    }
    s.wakeCondition.notify_one();
}

} // namespace

void TriDexelSimulationDeleter::operator()(TriDexelSimulation *s) const
{
    if (!s)
        return;
    {
        // Setting the flag under the lock keeps the worker from missing the wake-up between
        // testing its condition and going to sleep.
        const std::lock_guard<std::mutex> lock(s->mutex);
        s->quitRequested = true;
    }
    s->wakeCondition.notify_all();
    // The worker holds a reference to the session, so it must have ended before the delete. There
    // is no thread to join if starting it threw during creation.
    if (s->worker.joinable())
        s->worker.join();
    delete s;
}

TriDexelSimulationHandle createTriDexelSimulation(std::shared_ptr<stocksim::SessionClock> clock)
{
    TriDexelSimulationHandle handle(new TriDexelSimulation);
    // The clock has to be in place before the thread starts, since the worker may use the session
    // at once. The thread refers to the heap object, not the handle, so returning the handle is
    // fine.
    handle->clock = clock ? std::move(clock) : std::make_shared<stocksim::SteadySessionClock>();
    TriDexelSimulation &session = *handle;
    handle->worker = std::thread([&session] { runTriDexelWorker(session); });
    return handle;
}

// Blocks until the worker has returned, so it must not be called from the worker's own thread.
void destroyTriDexelSimulation(TriDexelSimulationHandle &simulation)
{
    simulation.reset();
}

void loadTriDexelGcodeWithOptions(TriDexelSimulation &s, std::string &text, double cellSize,
                                  const TriDexelLoadOptions &options)
{
    // A cell size of 5 becomes 2.0 and 0.05 becomes 0.2, but NaN and infinity both give 0.6
    // instead of a limit.
    const double cell = std::isfinite(cellSize) ? std::clamp(cellSize, 0.2, 2.0) : 0.6;
    // Takes the caller's text over without copying it. A moved-from string has unspecified
    // content, so it is cleared to leave the caller a definite empty one.
    std::string owned = std::move(text);
    text.clear();
    command(s, [&] {
        ++s.loadGeneration;
        ++s.commandSerial;
        // A load still waiting here is replaced, so the newer program wins.
        s.pendingLoad = TriDexelLoadRequest{std::move(owned), cell, options};
        s.status = TriDexelStatus();
        s.status.loading = true;
        s.status.text = msg::kParsing;
        s.publishPending = false;
        s.pathSegments.reset();
        clearPublished(s);
        return true;
    });
}

void loadTriDexelGcode(TriDexelSimulation &s, std::string &text, double cellSize)
{
    loadTriDexelGcodeWithOptions(s, text, cellSize, TriDexelLoadOptions());
}

void loadTriDexelPreviewGcode(TriDexelSimulation &s, std::string &text, double cellSize)
{
    loadTriDexelGcodeWithOptions(s, text, cellSize, triDexelPreviewOptions());
}

// Unlike a load, this also cancels a waiting load and releases the stock mesh's memory.
void resetTriDexelSimulation(TriDexelSimulation &s)
{
    command(s, [&] {
        ++s.loadGeneration;
        ++s.commandSerial;
        s.pendingLoad.reset();
        s.resetRequested = true;
        s.status = TriDexelStatus();
        s.targetMove = 0;
        s.workerBusy = false;
        s.publishPending = false;
        s.pathSegments.reset();
        s.stockMesh = TriDexelMesh();
        clearPublished(s);
        return true;
    });
}

void playTriDexelSimulation(TriDexelSimulation &s)
{
    command(s, [&] {
        // Refused at the last move, so playing a finished program changes nothing until a seek,
        // scrub or stop has moved it back.
        if (!s.status.loaded || s.status.currentMove >= s.status.moveCount)
            return false;
        s.status.running = true;
        s.publishPending = false;
        s.targetMove = s.status.moveCount;
        s.status.text = msg::kSimulating;
        ++s.commandSerial;
        return true;
    });
}

void pauseTriDexelSimulation(TriDexelSimulation &s)
{
    command(s, [&] {
        if (!s.status.loaded)
            return false;
        s.status.running = false;
        s.publishPending = true;
        ++s.commandSerial;
        // Recorded after the increment, so the two serials match until another command raises
        // commandSerial.
        s.pauseSerial = s.commandSerial;
        s.pausePending = true;
        return true;
    });
}

// Only moves forward. With 200 moves and 50 done, 0.5 targets move 100 and runs; 0.1 means move
// 20, which is behind, so the target stays at 50 and only a publish is requested.
void seekTriDexelPosition(TriDexelSimulation &s, float fraction)
{
    if (!std::isfinite(fraction))
        return;
    command(s, [&] {
        if (!s.status.loaded)
            return false;
        const std::uint64_t m = roundedMove(s.status.moveCount, fraction);
        s.targetMove = std::max(m, s.status.currentMove);
        s.status.running = s.status.currentMove < m;
        s.publishPending = !s.status.running;
        ++s.commandSerial;
        return true;
    });
}

void stopTriDexelSimulation(TriDexelSimulation &s)
{
    command(s, [&] {
        if (!s.status.loaded)
            return false;
        s.status.running = false;
        // The current move is left alone here, so the status reads as busy until it has come back
        // to 0.
        s.targetMove = 0;
        ++s.commandSerial;
        return true;
    });
}

// Unlike seekTriDexelPosition, the target may lie behind the current move, and the session is left
// not running.
void scrubTriDexelSimulation(TriDexelSimulation &s, float fraction)
{
    if (!std::isfinite(fraction))
        return;
    command(s, [&] {
        if (!s.status.loaded)
            return false;
        s.status.running = false;
        s.targetMove = roundedMove(s.status.moveCount, fraction);
        ++s.commandSerial;
        return true;
    });
}

void seekTriDexelSource(TriDexelSimulation &s, std::uint64_t sourceLine, double fraction, bool run)
{
    if (!std::isfinite(fraction))
        return;
    command(s, [&] {
        if (!s.status.loaded)
            return false;
        const double d = std::clamp(fraction, 0.0, 1.0);
        const auto after = std::partition_point(
            s.sourceCursor.begin(), s.sourceCursor.end(), [&](const TriDexelSourcePosition &p) {
                return !(sourceLine < p.sourceLine ||
                         (sourceLine == p.sourceLine && d < p.lineFraction));
            });
        s.targetMove = std::uint64_t(after - s.sourceCursor.begin());
        s.status.running = run;
        ++s.commandSerial;
        return true;
    });
}

void stepTriDexelSimulation(TriDexelSimulation &s)
{
    command(s, [&] {
        if (!s.status.loaded)
            return false;
        s.status.running = false;
        // Counts from the current move, not the target, so two steps given before the worker
        // advances ask for the same move. At the end the target stays at the last move.
        s.targetMove = std::min(s.status.currentMove + 1, s.status.moveCount);
        ++s.commandSerial;
        return true;
    });
}

void setTriDexelSpeedPreset(TriDexelSimulation &s, int preset)
{
    // Needs no loaded program and leaves commandSerial alone, so a speed change doesn't count as a
    // new command.
    command(s, [&] {
        s.speedPreset = std::clamp(preset, 0, 4);
        return true;
    });
}

void setTriDexelSliceObserver(TriDexelSimulation &s, std::function<void(std::uint64_t)> observer)
{
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.sliceObserver = std::move(observer);
}

TriDexelStatus getTriDexelStatus(TriDexelSimulation &s)
{
    const std::lock_guard<std::mutex> lock(s.mutex);
    TriDexelStatus copy = s.status;
    // Worked out on the copy and not stored in the session. A paused session at move 40 with
    // target 60 is busy; a running one is not, whatever its target.
    copy.busy = copy.loaded && !copy.running &&
                (s.workerBusy || s.publishPending || copy.currentMove != s.targetMove);
    return copy;
}

// Shares the vector instead of copying it, so a reader may keep it across a later load. Before any
// segments exist the result is an empty vector, not null.
std::shared_ptr<const std::vector<TriDexelPathSegment>>
copyTriDexelPathSegments(TriDexelSimulation &s)
{
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.pathSegments)
        return std::make_shared<const std::vector<TriDexelPathSegment>>();
    return s.pathSegments;
}

// Each published mesh can be taken once. On false the caller's mesh is left as it was.
bool takeTriDexelStockMesh(TriDexelSimulation &s, TriDexelMesh &mesh)
{
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.stockMeshReady)
        return false;
    mesh = std::move(s.stockMesh);
    s.stockMesh = TriDexelMesh();
    s.stockMeshReady = false;
    return true;
}

// Mesh and status are read under one lock, so no command can change the status between the two.
bool takeTriDexelStockMeshAndStatus(TriDexelSimulation &s, TriDexelMesh &mesh,
                                    TriDexelStatus &status)
{
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.stockMeshReady)
        return false;
    mesh = std::move(s.stockMesh);
    s.stockMesh = TriDexelMesh();
    s.stockMeshReady = false;
    status = s.status;
    return true;
}

bool takeTriDexelDrawnStock(TriDexelSimulation &s, std::shared_ptr<const TriDexelDrawnStock> &drawn,
                            TriDexelStatus &status)
{
    const std::lock_guard<std::mutex> lock(s.mutex);
    // The pointer doubles as the ready flag, so there is no separate one to keep in step.
    if (!s.drawnStock)
        return false;
    drawn = std::move(s.drawnStock);
    s.drawnStock.reset();
    status = s.status;
    return true;
}

bool takeTriDexelMeshDelta(TriDexelSimulation &s, TriDexelMeshDelta &delta, TriDexelStatus &status)
{
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.deltaReady)
        return false;
    delta.fullRebuild = s.fullRebuild;
    delta.removedVolume = std::move(s.removedVolume);
    s.removedVolume.reset();
    delta.removedRegionMesh = std::move(s.removedRegionMesh);
    s.removedRegionMesh.reset();
    // Cleared first so that a caller can pass the same delta again without seeing old chunks
    // twice.
    delta.chunks.clear();
    for (auto &[index, mesh] : s.pendingBlocks)
        delta.chunks.push_back({index, std::move(mesh)});
    s.pendingBlocks.clear();
    delta.trackerMask = std::move(s.trackerMask);
    s.trackerMask.reset();
    s.fullRebuild = false;
    s.deltaReady = false;
    // The status saved by the last commit, not the live one, which may have moved past these
    // blocks.
    status = s.publishedStatus;
    return true;
}

// Merges a delta into what the reader has not taken yet. It doesn't lock, so the caller must hold
// the mutex. If block 3 is committed and then blocks 3 and 5, the reader gets the newer 3 and the
// 5. An empty delta refreshes the published status without raising the ready flag.
void commitTriDexelDelta(TriDexelSimulation &s, TriDexelMeshDelta &delta)
{
    s.publishedStatus = s.status;
    if (delta.fullRebuild) {
        // A rebuild makes the waiting blocks obsolete. They must go before this delta's own chunks
        // are added below, and the flag then stays up until the reader takes it.
        s.pendingBlocks.clear();
        s.trackerMask.reset();
        s.fullRebuild = true;
        s.deltaReady = true;
    } else if (!delta.chunks.empty() || delta.trackerMask || delta.removedVolume ||
               delta.removedRegionMesh) {
        s.deltaReady = true;
    }
    if (delta.trackerMask)
        s.trackerMask = std::move(delta.trackerMask);
    if (delta.removedVolume)
        s.removedVolume = std::move(delta.removedVolume);
    if (delta.removedRegionMesh)
        s.removedRegionMesh = std::move(delta.removedRegionMesh);
    for (TriDexelMeshChunk &chunk : delta.chunks)
        s.pendingBlocks[chunk.blockIndex] = std::move(chunk.mesh);
}

// moveIndex counts finished moves: 0 shows the start of the first move, 7 the end of moves[6], and
// anything past the end the last move's end. An empty program only hides the cutter.
void updateTriDexelCutterStatus(TriDexelStatus &status, const TriDexelProgram &program,
                                std::uint64_t moveIndex)
{
    if (program.moves.empty()) {
        status.cutterVisible = false;
        return;
    }
    const std::uint64_t count = program.moves.size();
    const TriDexelMove &m =
        moveIndex > 0 ? program.moves[std::min(moveIndex, count) - 1] : program.moves[0];
    const Vec3 &position = moveIndex > 0 ? m.endPosition : m.startPosition;
    const Quat &rotation = moveIndex > 0 ? m.endRotation : m.startRotation;
    status.sourceLine = moveIndex > 0 ? m.sourceLine : 0;
    status.lineFraction = moveIndex > 0 ? m.lineFraction : 0;
    const auto found = program.cutters.find(m.toolNumber);
    // A tool number without its own record falls back to the default cutter.
    const TriDexelCutterParams &c =
        found != program.cutters.end() ? found->second : program.defaultCutter;
    status.cutterVisible = true;
    status.cutterIsBall = c.kind == 0 || c.kind == 2;
    status.cutterIsTapered = c.kind == 2 || c.kind == 3;
    status.cutterTaperFromCorner = c.taperFromCorner;
    status.cutterCuts = c.cuts;
    status.cutterToolNumber = std::uint32_t(m.toolNumber);
    status.cutterDiameter = float(2 * c.radius);
    status.cutterFluteLength = float(c.fluteLength);
    status.cutterHolderDiameter = float(2 * c.holderRadius);
    status.cutterShoulderLength = float(c.shoulderLength);
    status.cutterTipDiameter = float(status.cutterIsTapered ? 2 * c.tipRadius : 2 * c.radius);
    status.cutterTaperHalfAngle = float(c.taperHalfAngle);
    for (std::size_t a = 0; a < 3; ++a)
        status.cutterPosition[a] = float(position[a]);
    for (std::size_t a = 0; a < 4; ++a)
        status.cutterRotation[a] = float(rotation[a]);
}

// Builds a solid of revolution with its tip at height 0: pick the heights where the outline bends,
// put a ring of vertices at each, join neighbouring rings and close the ends. A hidden cutter
// gives an empty mesh.
TriDexelMesh buildTriDexelCutterBodyMesh(const TriDexelStatus &status)
{
    TriDexelMesh mesh;
    if (!status.cutterVisible)
        return mesh;
    TriDexelCutterParams p;
    // Reverses the two flags set by updateTriDexelCutterStatus: tapered and ball is 2, tapered
    // alone 3, ball alone 0, neither 1.
    p.kind = status.cutterIsTapered ? (status.cutterIsBall ? 2 : 3) : (status.cutterIsBall ? 0 : 1);
    p.radius = double(status.cutterDiameter) / 2;
    p.tipRadius = double(status.cutterTipDiameter) / 2;
    p.fluteLength = status.cutterFluteLength;
    p.taperHalfAngle = status.cutterTaperHalfAngle;
    p.taperFromCorner = status.cutterTaperFromCorner;
    const CutterShape shape = cutterShapeOf(p);
    validateToolShape(shape);
    const double R = tipRadius(shape);
    const double S = shankRadius(shape);
    const double L = shape.overallLength;
    const double a = shape.taperHalfAngle * kPi / 180;
    const bool ballKind = p.kind == 0 || p.kind == 2;
    const bool taperKind = p.kind == 2 || p.kind == 3;
    // Height where the ball gives way to the wall. On a tapered ball the cone normally touches the
    // sphere below its equator: R = 2 at 30 degrees gives (1 - 0.5) * 2 = 1.
    double hBall = 0;
    if (shape.kind == BallEnd)
        hBall = R;
    else if (shape.kind == TaperedBallEnd)
        hBall = shape.variant == 2 ? R : (1 - std::sin(a)) * R;
    std::vector<double> levels{0};
    if (ballKind) {
        // Steps evenly in angle, not height, so the rounded tip keeps its shape. For R = 2 at 30
        // degrees the span is 60 degrees: step 9 lies at about 0.27 and step 18 at 1, the height
        // where the ball ends.
        const double span = status.cutterTaperFromCorner ? kPi / 2 : kPi / 2 - a;
        for (int i = 1; i <= 18; ++i)
            levels.push_back(std::min((1 - std::cos(i * span / 18)) * R, L));
    }
    // Height where the cone reaches the shank radius. From radius 1 at height 0 to shank radius 3
    // at 45 degrees this is (3 - 1) / 1 + 0 = 2. A zero angle would divide by zero.
    if (taperKind && a > 0)
        levels.push_back(std::min((S - cutterRadiusAt(shape, hBall)) / std::tan(a) + hBall, L));
    levels.push_back(L);
    // Heights capped at L can repeat, and two rings at one height would give triangles without
    // area.
    std::vector<double> kept;
    for (double z : levels) {
        if (kept.empty() || std::fabs(z - kept.back()) > 1e-9)
            kept.push_back(z);
    }
    constexpr int kRing = 36;
    const auto radiusAt = [&](double z) { return z < 0 || z > L ? 0.0 : cutterRadiusAt(shape, z); };
    for (double z : kept) {
        const double r = radiusAt(z);
        for (int i = 0; i < kRing; ++i) {
            const double t = 2 * kPi * i / kRing;
            double n[3] = {std::cos(t), std::sin(t), 0};
            // On the ball the normal points away from the sphere's centre at height R. The small
            // tolerance keeps the ring at hBall on the ball side despite rounding.
            if (ballKind && z < hBall + 1e-10) {
                const double v[3] = {r * std::cos(t), r * std::sin(t), z - R};
                const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                for (int k = 0; k < 3; ++k)
                    n[k] = len > 0 ? v[k] / len : 0;
            } else if (taperKind && r < S - 1e-10) {
                // The cone widens upwards, so its outward normal leans down; at 45 degrees it
                // falls as much as it goes out. Rings already at the shank radius keep the
                // horizontal normal.
                const double v[3] = {std::cos(t), std::sin(t), -std::tan(a)};
                const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                for (int k = 0; k < 3; ++k)
                    n[k] = v[k] / len;
            }
            mesh.vertices.push_back({float(r * std::cos(t)), float(r * std::sin(t)), float(z),
                                     float(n[0]), float(n[1]), float(n[2])});
        }
    }
    for (std::size_t k = 1; k < kept.size(); ++k) {
        for (std::uint32_t i = 0; i < kRing; ++i) {
            const std::uint32_t j = (i + 1) % kRing;
            // Rings must be the first vertices in the mesh for this numbering to hold: for k = 1
            // the lower ring starts at 0 and the upper at 36. The last vertex wraps round to the
            // first.
            const auto lower = std::uint32_t((k - 1) * kRing), upper = std::uint32_t(k * kRing);
            mesh.indices.insert(mesh.indices.end(),
                                {lower + i, lower + j, upper + i, lower + j, upper + j, upper + i});
        }
    }
    // The caps get vertices of their own because the rings carry the wall's normals. A ball tip
    // has radius 0 at the bottom and needs no cap.
    for (const bool top : {false, true}) {
        const double z = top ? L : 0;
        const double r = radiusAt(z);
        if (!(r > 0))
            continue;
        const float nz = top ? 1.0f : -1.0f;
        const auto c = std::uint32_t(mesh.vertices.size());
        mesh.vertices.push_back({0, 0, float(z), 0, 0, nz});
        for (int i = 0; i < kRing; ++i) {
            const double t = 2 * kPi * i / kRing;
            mesh.vertices.push_back(
                {float(r * std::cos(t)), float(r * std::sin(t)), float(z), 0, 0, nz});
        }
        for (std::uint32_t i = 0; i < kRing; ++i) {
            const std::uint32_t k = c + 1 + i, k2 = c + 1 + (i + 1) % kRing;
            // The bottom cap runs the other way round so that its triangles also face outwards.
            if (top)
                mesh.indices.insert(mesh.indices.end(), {c, k, k2});
            else
                mesh.indices.insert(mesh.indices.end(), {c, k2, k});
        }
    }
    return mesh;
}

TriDexelCutterMeshes buildTriDexelHolderMeshes(const TriDexelStatus &status)
{
    TriDexelCutterMeshes meshes;
    if (!status.cutterVisible || !status.cutterCuts || !(status.cutterFluteLength > 0))
        return meshes;
    const double r = double(status.cutterDiameter) / 2;
    const double rh = status.cutterHolderDiameter > 0 ? double(status.cutterHolderDiameter) / 2 : r;
    const double F = status.cutterFluteLength;
    // A shoulder shorter than the flutes is ignored, so the shank never starts inside the cutting
    // part.
    const double T = std::max(F, double(status.cutterShoulderLength));
    const double base = T + 7.0;
    // Points are height, then radius; two at height T make a flat step. With flutes 18, shoulder
    // 25, radius 3 and holder diameter 12, the shank goes from 18 to 25 at radius 3 and on to 32
    // at radius 6. The collet then fills 32 to 36 and the holder 36 to 52.
    meshes.shank = buildRevolvedProfileMesh({{F, r}, {T, r}, {T, rh}, {base, rh}});
    meshes.collet = buildRevolvedProfileMesh({{base, 5.0}, {base + 4.0, 5.0}});
    meshes.holder = buildRevolvedProfileMesh(
        {{base + 4.0, 6.0}, {base + 12.0, 6.0}, {base + 18.0, 14.0}, {base + 20.0, 14.0}});
    return meshes;
}

} // namespace tridexel
