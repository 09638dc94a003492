/*
 * Turns a program into its finished stock and that stock's closed surface. The file and text entry
 * points first fill a program record, then go through the same run as a ready record: a milling
 * session cuts on its own thread, its volume is copied into the builder's members, and quads and
 * triangles are made from that copy. The members are cleared before each run and the result flag
 * is set last. Stops asked for by a watcher and exceptions from the reader, session or surface
 * steps all end as a false return.
 */
#include "DexelVoxelRebuilder.h"

#include "internal/SurfaceQuads.h"

#include <gcode/reader/CNC.h>
#include <stocksim/DexelMillingSession.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iostream>
#include <istream>
#include <memory>
#include <streambuf>
#include <thread>

namespace {

constexpr const char *kStartTimeLine = "StartCNCFinalResult time: ";
constexpr const char *kVisitTimeLine = "VisitSharedVolumeWithVersion time: ";
constexpr const char *kMeshTimeLine = "BuildSurfaceMesh time: ";

using Clock = std::chrono::steady_clock;

// A watched run may notice the end of the cutting about this much late; an unwatched one goes
// straight to Wait().
constexpr std::chrono::milliseconds kWatchInterval(20);

void printTime(const char *what, Clock::time_point since)
{
    std::cout << what << std::chrono::duration<double>(Clock::now() - since).count() << "s"
              << std::endl;
}

// A program text handed to its reader a piece at a time, the watch asked before each piece and
// once at the end: a stopped read ends as the text would, which finish() tells apart. Reads
// the text in place, where a string stream would copy all of it first.
class WatchedText : public std::streambuf
{
public:
    using Watch = std::function<bool(std::int64_t, std::int64_t)>;
    // The reader takes 64 KiB at a time.
    static constexpr std::size_t kPiece = std::size_t(64) << 10;

    WatchedText(const std::string &text, const Watch &watch)
        : m_text(const_cast<char *>(text.data())), m_size(text.size()), m_watch(watch)
    {
        // The get area starts empty, so the very first read goes through underflow() and the watch
        // is asked at 0 bytes before anything is handed out.
        setg(m_text, m_text, m_text);
    }
    // Asks the end once more unless the read came to it: a reader that stops before the end
    // (at a thumbnail block) has read all it needs. False when stopped.
    bool finish()
    {
        if (!m_stopped && !m_endAsked && m_watch)
            m_stopped = !m_watch(std::int64_t(m_size), std::int64_t(m_size));
        m_endAsked = true;
        return !m_stopped;
    }

protected:
    // The end of the current piece is the position in the text. For 100000 bytes the watch is
    // asked at 0, 65536 and 100000, with pieces of 65536 and 34464 bytes between; an empty text
    // asks once, with 0 of 0.
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const std::size_t at = std::size_t(egptr() - m_text);
        // Streams may read again after the end. Both states answer at once, so a stopped read
        // stays stopped and the end is not asked twice in a row.
        if (m_stopped || (at >= m_size && m_endAsked))
            return traits_type::eof();
        // Recomputed for each piece: a reader that seeks back from the end and reads on will have
        // the end asked again.
        m_endAsked = at >= m_size;
        if (m_watch && !m_watch(std::int64_t(at), std::int64_t(m_size))) {
            m_stopped = true;
            return traits_type::eof();
        }
        if (at >= m_size)
            return traits_type::eof();
        setg(m_text + at, m_text + at, m_text + at + std::min(kPiece, m_size - at));
        return traits_type::to_int_type(*gptr());
    }

    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        // A relative seek counts from the next unread character, not from the piece's end, so a
        // seek by 0 from the current place reports the true position.
        const off_type base = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::end ? off_type(m_size)
                                                          : off_type(gptr() - m_text);
        const off_type to = base + off;
        if (to < 0 || to > off_type(m_size))
            return pos_type(off_type(-1));
        // Within the piece handed last, or nothing handed from there on.
        char *const at = m_text + to;
        // Staying inside the piece costs no further question to the watch. Elsewhere the area
        // becomes empty at the target, and since underflow() goes by egptr(), the next piece
        // starts exactly there.
        if (at >= eback() && at <= egptr())
            setg(eback(), at, egptr());
        else
            setg(at, at, at);
        return pos_type(to);
    }

    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    char *const m_text;
    const std::size_t m_size;
    // A reference, so the function passed in must be of exactly this type and outlive the buffer;
    // a converted temporary would be gone after construction.
    const Watch &m_watch;
    bool m_stopped = false;
    bool m_endAsked = false;
};

} // namespace

// With countX 4 and countY 3, voxel (1, 2, 1) is byte ((1 * 3) + 2) * 4 + 1 = 21.
bool VoxelGrid::isSolid(std::uint64_t x, std::uint64_t y, std::uint64_t z) const
{
    if (x >= countX || y >= countY || z >= countZ || occupancy.empty())
        return false;
    // Counts nobody checked may overflow the index: such a voxel is not in the bytes either.
    std::uint64_t index = 0;
    if (__builtin_mul_overflow(z, countY, &index) || __builtin_add_overflow(index, y, &index) ||
        __builtin_mul_overflow(index, countX, &index) || __builtin_add_overflow(index, x, &index))
        return false;
    return index < occupancy.size() && occupancy[index] != 0;
}

bool DexelVoxelRebuilder::runFinalResultFromProgram(const gcode::CNC &cnc, DexelVoxelResult &out,
                                                    const FinalResultOptions &given)
{
    const bool ok = runFinalResult(cnc, given);
    // Cleared whatever the outcome, so a failed run can't leave an earlier result in the caller's
    // hands. The builder keeps its own copy of what is handed out below.
    out = DexelVoxelResult{};
    if (!ok)
        return false;
    out.volume = volume;
    out.voxelGrid = voxelGrid;
    out.mesh = mesh;
    out.rawVoxels = voxelGrid.occupancy;
    out.valid = true;
    return true;
}

bool DexelVoxelRebuilder::runFinalResultFromFile(const std::string &path, DexelVoxelResult &out,
                                                 const FinalResultOptions &given)
{
    gcode::CNC cnc;
    try {
        cnc.openCncFile(path);
    } catch (...) {
        // The run that would have cleared the builder is never reached here, so the previous
        // result is dropped by hand.
        resetFinalResult();
        out = DexelVoxelResult{};
        return false;
    }
    return runFinalResultFromProgram(cnc, out, given);
}

bool DexelVoxelRebuilder::runFinalResultFromText(const std::string &text, DexelVoxelResult &out,
                                                 const FinalResultOptions &given)
{
    gcode::CNC cnc;
    bool failed = false;
    try {
        // The record's settings are in place before the parser is given it.
        cnc.yUp = false;
        cnc.cylinderStock = given.cylinderStock;
        cnc.hasRotaryWords = false;
        cnc.rotary = given.rotary;
        cnc.flipped = given.flipped;
        WatchedText buffer(text, given.whileReading);
        std::istream in(&buffer);
        gcode::parseCncProgram(cnc, in, given.sourceName, 0);
        // A stopped read looks to the parser like a shorter program and may parse without error;
        // only this check keeps the truncated program from being cut.
        failed = !buffer.finish();
    } catch (...) {
        failed = true;
    }
    if (failed) {
        resetFinalResult();
        out = DexelVoxelResult{};
        return false;
    }
    return runFinalResultFromProgram(cnc, out, given);
}

bool DexelVoxelRebuilder::runFinalResult(const gcode::CNC &cnc, const FinalResultOptions &given)
{
    resetFinalResult();
    options = given;
    // Moved out of the builder's copy, so the caller's own options keep their watchers. A
    // moved-from function has an unspecified state, hence the explicit nulls after it.
    const std::function<bool(std::int32_t, std::int32_t)> watch = std::move(options.whileRunning);
    const std::function<bool(double)> meshWatch = std::move(options.whileMeshing);
    options.whileRunning = nullptr;
    options.whileMeshing = nullptr;
    options.whileReading = nullptr;
    // The session's moves so far; false once the watcher stops the run.
    const auto goesOn = [&watch](const stocksim::DexelMillingSession &session) {
        stocksim::MillingProgress progress;
        int version = 0;
        // Without any published progress yet, the watcher is told 0 of 0 moves, so it must not
        // divide by the total unchecked.
        if (!session.TryGetProgressOnly(progress, version))
            progress = {};
        return watch(progress.processedMoves, progress.totalMoves);
    };
    try {
        const Clock::time_point t0 = Clock::now();
        auto session = std::make_unique<stocksim::DexelMillingSession>();
        session->StartCNCFinalResult(cnc, options.cellSize, std::max(1, options.stepMoves),
                                     std::max(1, options.progressIntervalMoves), options.flipped,
                                     {});
        session->SetSpeedPreset(stocksim::DexelMillingSession::SpeedPreset::Factor12);
        if (watch) {
            while (!session->IsFinished()) {
                if (!goesOn(*session)) {
                    session->Stop();
                    resetFinalResult();
                    return false;
                }
                std::this_thread::sleep_for(kWatchInterval);
            }
        }
        session->Wait();
        // The moves may end between two polls. Asking after Wait() gives the watcher the final
        // counts and a last chance to refuse; the session has finished by then, so no Stop() is
        // needed.
        if (watch && !goesOn(*session)) {
            resetFinalResult();
            return false;
        }
        printTime(kStartTimeLine, t0);

        const Clock::time_point t1 = Clock::now();
        bool visited = false;
        session->VisitSharedVolumeWithVersion(
            [&](const stocksim::CompressVolume &v, const stocksim::MillingProgress &, int) {
                // Copied field by field inside the visit, so the result no longer depends on the
                // session. A field that later steps come to need has to be added to this list.
                volume.countX = v.countX;
                volume.countY = v.countY;
                volume.cellSize = v.cellSize;
                volume.minX = v.minX;
                volume.minY = v.minY;
                volume.maxX = v.maxX;
                volume.maxY = v.maxY;
                volume.columns = v.columns;
                volume.heightRangeValid = v.heightRangeValid;
                volume.heightRangeLow = v.heightRangeLow;
                volume.heightRangeHigh = v.heightRangeHigh;
                visited = true;
            });
        printTime(kVisitTimeLine, t1);
        if (!visited)
            return false;

        const Clock::time_point t2 = Clock::now();
        buildSurface(meshWatch);
        printTime(kMeshTimeLine, t2);
        // Set only after the surface is complete. A stock without columns also gets here: the run
        // succeeds, yet hasMesh() stays false because there are no vertices.
        hasResult = true;
        return true;
    } catch (...) {
        // A stop during meshing arrives here as SurfaceStopped, and an exception from a watcher
        // lands here as well.
        resetFinalResult();
        return false;
    }
}

// Leaves the result flag alone: on a builder that was reset, hasMesh() remains false after this
// call.
void DexelVoxelRebuilder::BuildSurfaceMesh()
{
    buildSurface(nullptr);
}

void DexelVoxelRebuilder::buildSurface(const std::function<bool(double)> &watch)
{
    // Dropped first, so an exception on the way leaves an empty mesh and not one belonging to an
    // older volume.
    mesh = SurfaceMesh{};
    const auto ask = [&watch](double made) {
        // Throwing leaves the nested steps in one go; with a null watch this never happens.
        if (watch && !watch(made))
            throw SurfaceStopped();
    };
    ask(0.0);
    if (volume.countX != 0 && volume.countY != 0 && !volume.columns.empty()) {
        // The quads took most of the time on cut stocks, their triangles the rest.
        const SurfaceWatch quadsPart = [&watch](double done) { return watch(0.75 * done); };
        // The two parts join into one rising share: quads 40% done report 0.3, triangles 40% done
        // report 0.85.
        const SurfaceWatch trianglesPart = [&watch](double done) {
            return watch(0.75 + 0.25 * done);
        };
        // These wrappers call the watch without testing it, and calling an empty std::function
        // throws, so they are passed on only when there is a watch.
        const std::vector<SurfaceQuad> quads =
            extractSurfaceQuads(volume, 0.0f, watch ? quadsPart : nullptr);
        mesh =
            buildSurfaceMesh(quads, surfaceGridTolerance(volume), watch ? trianglesPart : nullptr);
    }
    // Asked for an empty volume too, so a watcher sees both 0 and 1 on each completed build.
    // Refusing here still fails the run, although the mesh is finished.
    ask(1.0);
}

bool DexelVoxelRebuilder::hasMesh() const
{
    return hasResult && !mesh.vertices.empty();
}

// References obtained from the accessors stay valid but show the emptied members afterwards.
void DexelVoxelRebuilder::resetFinalResult()
{
    options = FinalResultOptions{};
    volume = stocksim::CompressVolume{};
    voxelGrid = VoxelGrid{};
    mesh = SurfaceMesh{};
    hasResult = false;
}
