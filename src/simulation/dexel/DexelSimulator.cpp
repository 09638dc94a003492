#include "DexelSimulator.h"

#include "DexelGpuRender.h"
#include "DexelVolumeExport.h"
#include "internal/WorkerTeam.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace DexelNS {
namespace {

constexpr const char kAngleNotFound[] = "angle not found";
constexpr const char kNotImplemented[] = "not implement";
constexpr int kMaxColumns = 2048;
constexpr int kMaxFourAxisRows = 1024;
// 360 / 0.1: more distinct angles than this and every tenth of a degree gets its solid.
constexpr int kCachedAngles = 3600;

// Rows of a band one thread cuts at a time, placements below which one thread cuts them all
// (and cells of cuts from above), and moves runAll hands over at once. An upright stock's
// placements mostly lower floors, each paying its stamp's setup again in every band it meets:
// its bands are as tall as a common tool's stamp. A turned stock's placements are solids,
// shared out better among more, narrower bands.
constexpr int kBandRows = 8;
constexpr int kUprightBandRows = 32;
static_assert(kBandRows % FloorTiles::kRows == 0 && kUprightBandRows % FloorTiles::kRows == 0,
              "threads settle the tiles of their own bands");
constexpr std::size_t kParallelPlacements = 64;
constexpr double kParallelFloorCells = double(1 << 23);
constexpr int kMovesPerSlice = 1 << 16;
// Rows a thread settles at a time, and the cells of pending tiles below which one thread
// settles them all. One tile row: waking helpers takes tens of microseconds each, and those
// that come late should find small pieces left, not hold the reader up with a large one.
constexpr int kSettleRows = FloorTiles::kRows;
static_assert(kSettleRows % FloorTiles::kRows == 0, "threads settle whole tiles");
constexpr double kParallelSettleCells = double(1 << 15);
// Fresh stamps one range of moves makes at most, before the budget says fewer.
constexpr std::size_t kFreshStamps = 256;

// Tenths of a degree, formed the same way for the cache keys and for the lookup.
float tenthOf(double degrees)
{
    return float(double(int(degrees * 10.0)) / 10.0);
}

// Camera elements that differ by less than this have not moved.
constexpr float kCameraMoved = 1e-4f;

bool differs(const std::array<float, 16> &a, const std::array<float, 16> &b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > kCameraMoved)
            return true;
    return false;
}

// The system reads the count from a file on every call, microseconds a tick would pay again
// and again; it does not change while the program runs.
int hardwareThreads()
{
    static const int count = int(std::max(1u, std::thread::hardware_concurrency()));
    return count;
}

} // namespace

bool RenderPacing::due(bool playing, int n, const SimCamera &camera)
{
    const bool justStopped = m_wasPlaying && !playing;
    m_wasPlaying = playing;
    ++m_frameCounter;
    bool moved = !m_hasLast || differs(camera.view, m_lastView) ||
                 differs(camera.projection, m_lastProjection);
    if (moved) {
        m_lastView = camera.view;
        m_lastProjection = camera.projection;
        m_hasLast = true;
    }
    const int every = playing && n >= 1 ? kPlayingEvery : kIdleEvery;
    return justStopped || moved || m_frameCounter % every == 0;
}

RenderPacing &renderPacing()
{
    static RenderPacing pacing;
    return pacing;
}

std::unique_ptr<Tool> makeToolSolid(const SimToolSpec &tool)
{
    switch (tool.type) {
    case 1:
        return std::make_unique<ToolCylinder>(tool.radius, tool.length);
    case 2:
        return std::make_unique<ToolPyramid>(tool.radius, tool.length, tool.topRadius);
    case 3:
        return std::make_unique<ToolTaperedBall>(tool.radius, tool.length, tool.topRadius,
                                                 tool.halfAngle);
    default:
        return std::make_unique<ToolSphere>(tool.radius, tool.length);
    }
}

DexelSimulator::DexelSimulator() : m_displayTool(std::make_unique<ToolSphere>(1.0, 10.0))
{
    m_displayTool->setPose(0, 0, 100, 0);
    m_displayTool->buildFootprint();
}

internal::WorkerTeam &DexelSimulator::team() const
{
    if (!m_team)
        m_team = std::make_shared<internal::WorkerTeam>();
    return *m_team;
}

SimToolSpec DexelSimulator::toolSpec(int number)
{
    return m_toolSpecs[number];
}

void DexelSimulator::load(const std::string &source, bool isText)
{
    Box3 box;
    SimProgram program = isText ? loadProgramText(source, box) : loadProgramFile(source, box);
    m_programBox = box;
    m_fourAxis = program.fourAxis;
    m_hasFrame = program.hasFrame;
    m_programFrame = program.frame;
    m_toolSpecs = program.tools;
    m_moves = std::move(program.moves);
    m_lastSolid = nullptr;
    m_toolCache.clear();
    for (const auto &[number, spec] : m_toolSpecs)
        m_toolCache[number];
    m_nextMove = 0;
    m_currentLine = 0;
    playing = false;

    const glm::vec3 size = box.isEmpty() ? glm::vec3(0.0f) : box.size();
    const float nx = size.x / kDexelCell + 2;
    const float ny = size.y / kDexelCell + 2;
    const float nz = size.z / kDexelCell + 2;
    std::printf("required volume %f %f %f\n", double(nx), double(ny), double(nz));
    const int width = int(std::min(float(kMaxColumns), nx));
    const int height = int(std::min(float(m_fourAxis ? kMaxFourAxisRows : kMaxColumns), ny));
    // Three-axis points float one millimetre above the box bottom: the stock reaches from a
    // millimetre below it to its top.
    const float topZ = m_fourAxis ? nz : size.z / kDexelCell + 10.0f;
    m_volume.reset();
    m_floor = {};
    m_volume = std::make_unique<CompressedVolume>(width, height, topZ);
    m_floor.assign(m_volume->columns.size(), std::numeric_limits<float>::infinity());
    m_floorTiles.reset(width, height);
    // Each column of a fresh three-axis stock is its top alone: its floor holds that, and the
    // cuts from above lower it there until a reader or another cut needs the column itself.
    if (!m_fourAxis && topZ > 0.0f) {
        m_volume->keepAllTopOnly();
        std::fill(m_floor.begin(), m_floor.end(), topZ);
    }
    // A turned stock is cut along every row it turns through: it goes up whole.
    m_volume->rowsTracked = !m_fourAxis;
    if (m_fourAxis && program.barRadius > 0.0f)
        roundVolume(program.barRadius);
    m_texture = {};
    m_textureDecoded = false;
    placeVolume();
    buildToolCache();
}

void DexelSimulator::roundVolume(float radius)
{
    // The program's rotary axis runs at Y = Z = 0 of its frame; the box's corner is cell 0.
    CompressedVolume &v = *m_volume;
    const float axisZ = -m_programBox.min.z / kDexelCell;
    const float r = radius / kDexelCell;
    for (int j = 0; j < v.height; ++j) {
        const float y = (m_programBox.min.y / kDexelCell) + float(j) + 0.5f;
        const float half = r * r > y * y ? std::sqrt(r * r - y * y) : 0.0f;
        const float bottom = std::max(0.0f, axisZ - half);
        const float top = std::min(v.topZ, axisZ + half);
        for (int i = 0; i < v.width; ++i) {
            DexelColumn &c = *v.column(i, j);
            c.clear();
            if (top > bottom)
                c.append(bottom, top);
        }
    }
}

void DexelSimulator::placeVolume()
{
    // Three-axis points float a millimetre above the box bottom (see load): so does the stock.
    const float lift = m_fourAxis ? 0.0f : 10.0f * kDexelCell;
    const glm::vec3 corner = m_programBox.isEmpty() ? glm::vec3(0.0f) : m_programBox.min;
    m_volume->origin = {corner.x, corner.y, corner.z - lift};
    m_volume->fourAxis = m_fourAxis;
    if (m_fourAxis) {
        // The volume's millimetres are the program's frame less the corner; the frame line
        // carries that frame into the scene.
        const glm::vec3 size =
            glm::vec3(float(m_volume->width), float(m_volume->height), m_volume->topZ) * kDexelCell;
        const glm::mat4 frame = m_hasFrame
                                    ? glm::make_mat4(m_programFrame.data())
                                    : glm::translate(glm::mat4(1.0f), -(corner + 0.5f * size));
        const glm::mat4 scene = frame * glm::translate(glm::mat4(1.0f), corner);
        std::copy_n(glm::value_ptr(scene), 16, m_volume->sceneFromVolume.begin());
    }
}

void DexelSimulator::buildToolCache()
{
    m_lastSolid = nullptr;
    m_built.clear();
    m_stampHolders.clear();
    m_classes.clear();
    m_stampBytes = 0;
    m_largestStamp = 0;
    for (auto &[number, angles] : m_toolCache) {
        std::set<float> distinct;
        for (const SimMove &m : m_moves)
            if (m.tool == number)
                distinct.insert(float(m.a));
        angles.clear();
        if (distinct.empty())
            continue;
        SimToolSpec shape = toolSpec(number);
        // A rotary program's tool stands across the axis with its tip in the stock, so no more
        // of it than twice the stock's reach from the axis meets the stock; the rest would
        // only make every angle's stamp megabytes longer.
        if (m_fourAxis && m_volume) {
            const double halfWidth = 0.5 * double(m_volume->height) * double(kDexelCell);
            const double halfHeight = 0.5 * double(m_volume->topZ) * double(kDexelCell);
            const double reach = std::hypot(halfWidth, halfHeight);
            shape.length = float(std::min(double(shape.length), 2.0 * reach + 1.0));
        }
        std::vector<float> wanted(distinct.begin(), distinct.end());
        if (int(wanted.size()) >= kCachedAngles) {
            wanted.clear();
            for (int i = 0; i < kCachedAngles; ++i)
                wanted.push_back(tenthOf(i / 10.0));
        }
        // Each solid's stamp is made when a move first cuts with it: of every tenth of a
        // degree a four-axis program may turn through, few are met.
        for (const float angle : wanted) {
            std::unique_ptr<Tool> solid = makeToolSolid(shape);
            solid->setPose(0, 0, 0, angle);
            solid->checkFootprint();
            m_classes[{number, solid->classAngle()}].push_back(solid.get());
            angles.emplace(angle, std::move(solid));
        }
    }
}

Tool &DexelSimulator::solidFor(const SimMove &m)
{
    // Runs of moves share their solid.
    if (m_lastSolid && m.tool == m_lastSolidTool && m.a == m_lastSolidAngle)
        return *m_lastSolid;
    const auto &angles = m_toolCache[m.tool];
    const double u = std::fmod(m.a, 360.0);
    auto found = angles.find(float(u));
    if (found == angles.end())
        found = angles.find(tenthOf(u));
    if (found == angles.end()) {
        std::printf("angle not found\n");
        throw std::runtime_error(kAngleNotFound);
    }
    m_lastSolid = found->second.get();
    m_lastSolidTool = m.tool;
    m_lastSolidAngle = m.a;
    return *m_lastSolid;
}

void DexelSimulator::buildSolids(const std::vector<SolidClass> &classes, int threads) const
{
    // A four-axis program turns its tool to hundreds of angles, each a solid of its own; the
    // four of a quarter-turn class are mirrors of one another.
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        for (std::size_t i = next++; i < classes.size(); i = next++) {
            try {
                const Tool *source = classes[i].source;
                for (Tool *solid : classes[i].solids) {
                    solid->buildFootprint(source, classes[i].grids);
                    if (!source)
                        source = solid;
                }
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    team().run(std::min(threads, int(classes.size())), work);
    if (failure)
        std::rethrow_exception(failure);
}

void DexelSimulator::cutMoves(int begin, int end)
{
    // As many fresh stamps at once as half the budget holds, by the largest made so far, so
    // a slice that turns the tool to thousands of angles never holds them all.
    const std::size_t largest = std::max<std::size_t>(m_largestStamp, 1);
    const std::size_t fresh =
        std::max<std::size_t>(1, std::min<std::size_t>(kFreshStamps, stampBudget / 2 / largest));
    while (begin < end) {
        std::set<const Tool *> met;
        int stop = begin;
        const Tool *previous = nullptr;
        for (; stop < end; ++stop) {
            const Tool &tool = solidFor(m_moves[std::size_t(stop)]);
            if (&tool == previous)
                continue;
            previous = &tool;
            if (tool.needsBuild() && met.insert(&tool).second && met.size() > fresh)
                break;
        }
        cutRange(begin, stop);
        begin = stop;
    }
}

void DexelSimulator::cutRange(int begin, int end)
{
    struct Placement
    {
        Tool *tool;
        float x, y, z;
    };
    std::vector<Placement> placements;
    placements.reserve(std::size_t(std::max(end - begin, 0)));
    const int hardware = hardwareThreads();
    const int cap = threadCap > 0 ? std::min(threadCap, hardware) : hardware;
    // The grids of its stamp each solid's placements here read, by the solids used here.
    std::map<const Tool *, std::uint32_t> grids;
    // Gathered over each run of moves with one solid.
    Tool *run = nullptr;
    std::uint32_t runGrids = 0;
    Tool::GridLocator locator;
    for (int i = begin; i < end; ++i) {
        const SimMove &m = m_moves[std::size_t(i)];
        Tool &tool = solidFor(m);
        if (&tool != run) {
            if (run)
                grids[run] |= runGrids;
            run = &tool;
            runGrids = 0;
            locator = tool.gridLocator();
        }
        runGrids |= locator.gridAt(float(m.x), float(m.y));
        // The moves are cells of the volume itself: the scene's grid only places the picture.
        placements.push_back({&tool, float(m.x), float(m.y), float(m.z)});
    }
    if (run)
        grids[run] |= runGrids;
    // What a fresh solid held before, to count out once the build is done.
    struct Fresh
    {
        Tool *tool;
        const void *heldKey;
        std::size_t heldBytes;
    };
    std::vector<Fresh> fresh;
    std::set<const Tool *> queued;
    std::vector<SolidClass> classes;
    std::map<std::pair<int, float>, std::size_t> classOf;
    run = nullptr;
    for (int i = begin; i < end; ++i) {
        const SimMove &m = m_moves[std::size_t(i)];
        Tool &tool = *placements[std::size_t(i - begin)].tool;
        if (&tool == run)
            continue;
        run = &tool;
        const std::uint32_t wanted = grids[&tool];
        if (!tool.needsBuild(wanted) || !queued.insert(&tool).second)
            continue;
        fresh.push_back({&tool, tool.stampKey(), tool.stampBytes()});
        const std::pair<int, float> key{m.tool, tool.classAngle()};
        const auto [at, added] = classOf.emplace(key, classes.size());
        if (added) {
            classes.emplace_back();
            for (const Tool *kept : m_classes[key])
                if (!kept->needsBuild()) {
                    classes.back().source = kept;
                    break;
                }
        }
        classes[at->second].solids.push_back(&tool);
        classes[at->second].grids |= wanted;
    }
    // A stamp shared by solids of one class counts once, and is freed with its last holder.
    // Solids whose stamp was replaced (one gaining grids) count out of the old one first, all
    // of them before any new stamp counts in: a freed stamp's address may come back.
    const auto settle = [&] {
        std::set<const Tool *> replaced;
        for (const Fresh &f : fresh) {
            if (f.tool->stampKey() == f.heldKey || !f.heldKey)
                continue;
            replaced.insert(f.tool);
            const auto held = m_stampHolders.find(f.heldKey);
            if (held != m_stampHolders.end() && --held->second == 0) {
                m_stampBytes -= std::min(m_stampBytes, f.heldBytes);
                m_stampHolders.erase(held);
            }
        }
        m_built.erase(std::remove_if(m_built.begin(), m_built.end(),
                                     [&](const Tool *t) { return replaced.count(t) != 0; }),
                      m_built.end());
        for (const Fresh &f : fresh) {
            Tool *t = f.tool;
            if (t->stampKey() == f.heldKey || !t->stampKey())
                continue;
            m_built.push_back(t);
            if (m_stampHolders[t->stampKey()]++ == 0)
                m_stampBytes += t->stampBytes();
            m_largestStamp = std::max(m_largestStamp, t->stampBytes());
        }
    };
    try {
        buildSolids(classes, cap);
    } catch (...) {
        settle();
        throw;
    }
    // The solids used here move to the back; the longest unused go first once the stamps
    // outgrow their budget.
    std::stable_partition(m_built.begin(), m_built.end(),
                          [&](const Tool *t) { return grids.count(t) == 0; });
    settle();
    std::size_t dropped = 0;
    while (m_stampBytes > stampBudget && dropped < m_built.size() &&
           grids.count(m_built[dropped]) == 0) {
        Tool *t = m_built[dropped];
        const auto held = m_stampHolders.find(t->stampKey());
        if (held != m_stampHolders.end() && --held->second == 0) {
            m_stampBytes -= t->stampBytes();
            m_stampHolders.erase(held);
        }
        t->releaseStamp();
        ++dropped;
    }
    m_built.erase(m_built.begin(), m_built.begin() + std::ptrdiff_t(dropped));
    CompressedVolume &volume = *m_volume;
    // A turned stock's columns are cut as they come.
    FloorTiles *tiles = m_fourAxis ? nullptr : &m_floorTiles;
    // Every column a placement cuts, and every floor it lowers, lies in the rows it reaches. A
    // cut from above only lowers floors there; any other first cuts the floors waiting in the
    // tiles it meets, whole.
    std::size_t solid = 0;
    double floorCells = 0;
    // The rows marked, each a union of the placements' rows.
    ColumnRect floorRows, columnRows;
    for (const Placement &p : placements) {
        const bool lowers = p.tool->lowersFloor(p.z, volume.topZ);
        if (lowers)
            floorCells += double(p.tool->footprintWidth()) * double(p.tool->footprintHeight());
        else
            ++solid;
        const auto [lo, hi] = p.tool->rowsReached(p.y);
        const int r0 = std::max(lo, 0), r1 = std::min(hi, volume.height);
        if (r0 >= r1)
            continue;
        if (tiles && lowers) {
            floorRows.cover(0, 1, r0, r1);
            continue;
        }
        const int t0 = r0 / FloorTiles::kRows * FloorTiles::kRows;
        const int t1 = std::min(
            (r1 + FloorTiles::kRows - 1) / FloorTiles::kRows * FloorTiles::kRows, volume.height);
        columnRows.cover(0, 1, t0, t1);
    }
    if (!columnRows.empty()) {
        volume.markRowsChanged(columnRows.r0, columnRows.r1);
        floorRows.cover(0, 1, columnRows.r0, columnRows.r1);
    }
    if (!floorRows.empty())
        volume.markFloorRowsChanged(floorRows.r0, floorRows.r1);
    const int bandRows = tiles ? kUprightBandRows : kBandRows;
    const int bands = (volume.height + bandRows - 1) / bandRows;
    // Cuts from above cost a comparison a cell: a tick's worth of them takes less than
    // waking the team would.
    if (cap <= 1 || bands <= 1 ||
        (solid < kParallelPlacements && floorCells < kParallelFloorCells)) {
        PlacementCutter cutter(volume, m_floor.data(), 0, volume.height, tiles);
        for (const Placement &p : placements)
            cutter.cut(*p.tool, p.x, p.y, p.z);
        if (tiles)
            cutter.finish();
        else
            cutter.flush();
        return;
    }
    // Each band of rows takes the placements that reach it, in program order: a column sees
    // its cuts in the order the program makes them, whichever thread runs its band.
    std::vector<std::vector<std::uint32_t>> reaching{std::size_t(bands)};
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const auto [lo, hi] = placements[i].tool->rowsReached(placements[i].y);
        const int first = std::max(lo, 0) / bandRows;
        const int last = (std::min(hi, volume.height) - 1) / bandRows;
        for (int b = first; b <= last && hi > 0; ++b)
            reaching[std::size_t(b)].push_back(std::uint32_t(i));
    }
    // No more threads than bands with something to cut: a tick's few moves reach a few.
    const int busy = int(std::count_if(reaching.begin(), reaching.end(),
                                       [](const auto &list) { return !list.empty(); }));
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int b = next++; b < bands; b = next++) {
            const int rowBegin = b * bandRows;
            PlacementCutter cutter(volume, m_floor.data(), rowBegin, rowBegin + bandRows, tiles);
            for (const std::uint32_t i : reaching[std::size_t(b)]) {
                const Placement &p = placements[i];
                cutter.cut(*p.tool, p.x, p.y, p.z);
            }
            // Floors stay pending, as on one thread; a turned stock's are cut here.
            if (tiles)
                cutter.finish();
            else
                cutter.flush();
        }
    };
    team().run(std::min(cap, busy), work);
}

void DexelSimulator::step(int n)
{
    if (playing && !m_moves.empty() && m_volume)
        cutChunk(n);
    if (m_hasCamera && renderPacing().due(playing, n, m_camera))
        renderFrame();
}

void DexelSimulator::cutChunk(int n)
{
    const int count = int(m_moves.size());
    const int begin = m_nextMove;
    const int end = std::min(count, m_nextMove + std::max(n, 0));
    cutMoves(begin, end);
    if (end < count) {
        m_currentLine = std::max(m_currentLine, m_moves[std::size_t(end)].line);
        const SimMove &shown = m_moves[std::size_t(std::min(begin, count - 1))];
        m_displayTool->setPose(float(shown.x), float(shown.y), float(shown.z), float(shown.a));
    } else {
        m_currentLine = m_moves.back().line;
    }
    m_nextMove = end;
    // The floors gathered stay pending until something reads the stock (volume(), a frame):
    // the view draws one tick in several, and overlapping passes lower a column many times.
    // Every move is cut before playing stops, the last one included.
    if (end >= count)
        playing = false;
}

void DexelSimulator::stepOnce(int n)
{
    playing = true;
    step(n);
    playing = false;
}

void DexelSimulator::runAll()
{
    if (!m_volume)
        return;
    QElapsedTimer clock;
    clock.start();
    buildToolCache();
    std::printf("cache time %d ms\n", int(clock.elapsed()));
    // In slices, so the bands' lists stay small on long programs.
    const int count = int(m_moves.size());
    for (int i = 0; i < count; i += kMovesPerSlice)
        cutMoves(i, std::min(count, i + kMovesPerSlice));
    m_nextMove = int(m_moves.size()) + 1;
    playing = false;
    settleStock(false);
    std::printf("data processing [%d] time %d ms\n", int(m_moves.size()), int(clock.elapsed()));
    renderFrame();
    if (!m_moves.empty())
        m_currentLine = m_moves.back().line;
}

const CompressedVolume *DexelSimulator::volume() const
{
    settleStock(false);
    return m_volume.get();
}

DexelSimulator::FrameStock DexelSimulator::stock() const
{
    if (!m_volume)
        return {};
    settleStock(true);
    return {m_volume.get(), m_floor.data()};
}

void DexelSimulator::settleStock(bool pendingOnly) const
{
    if (!m_volume || !(pendingOnly ? m_floorTiles.anyPending() : m_floorTiles.any()))
        return;
    CompressedVolume &volume = *m_volume;
    const int hardware = hardwareThreads();
    const int cap = threadCap > 0 ? std::min(threadCap, hardware) : hardware;
    const int chunks = (volume.height + kSettleRows - 1) / kSettleRows;
    ColumnRect cut;
    // Past the columns kept as heights a word at a time, the read's own settle is far less
    // work than waking the team.
    if (pendingOnly || cap <= 1 || chunks <= 1 ||
        double(m_floorTiles.marked()) * FloorTiles::kRows * FloorTiles::kColumns <
            kParallelSettleCells) {
        cut.cover(0, volume.width, 0, volume.height);
        cut = m_floorTiles.settle(volume, m_floor.data(), cut, pendingOnly);
    } else {
        // Bound by memory, a cache line or two a column: each thread brings its own.
        std::vector<ColumnRect> cuts(static_cast<std::size_t>(chunks));
        std::atomic<int> next{0};
        const auto work = [&] {
            for (int c = next++; c < chunks; c = next++) {
                ColumnRect rows;
                rows.cover(0, volume.width, c * kSettleRows,
                           std::min((c + 1) * kSettleRows, volume.height));
                cuts[std::size_t(c)] =
                    m_floorTiles.settle(volume, m_floor.data(), rows, pendingOnly);
            }
        };
        team().run(std::min(cap, chunks), work);
        for (const ColumnRect &r : cuts)
            if (!r.empty())
                cut.cover(r.c0, r.c1, r.r0, r.r1);
    }
    if (cut.empty())
        return;
    // The casters' copies pair columns with floors: both change here.
    volume.markRowsChanged(cut.r0, cut.r1);
    volume.markFloorRowsChanged(cut.r0, cut.r1);
}

DexelSimulator::FrameStock DexelSimulator::frameStock() const
{
    if (!m_volume)
        return {};
    return {m_volume.get(), m_floor.data()};
}

bool DexelSimulator::renderFrame(const float *view, const float *projection, int viewportWidth,
                                 int viewportHeight)
{
    if (!m_volume || viewportWidth <= 0 || viewportHeight <= 0)
        return false;
    // The casters cut the columns down to the pending floors as they read them: a frame
    // writes no column, and the floors go on gathering till something reads the stock.
    placeVolume();
    const float scale = playing ? 0.5f : 0.8f;
    const float w = float(viewportWidth);
    const float h = float(viewportHeight);
    const int width = int(std::max(500.0f, w * scale));
    const int height = int(std::max(h / w * 500.0f, h * scale));
    if (!m_frame || m_frame->width != width || m_frame->height != height)
        m_frame = std::make_unique<SimFrame>(width, height);
    if (cpuRender) {
        // The CPU caster walks cells: place them in the scene first.
        const glm::vec3 origin(m_volume->origin[0], m_volume->origin[1], m_volume->origin[2]);
        const glm::mat4 place = m_fourAxis ? glm::make_mat4(m_volume->sceneFromVolume.data())
                                           : glm::translate(glm::mat4(1.0f), origin);
        const glm::mat4 cells =
            glm::make_mat4(view) * place * glm::scale(glm::mat4(1.0f), glm::vec3(kDexelCell));
        renderCpu(*m_volume, glm::value_ptr(cells), projection, m_frame->depth.data(), width,
                  height, m_floor.data());
        ++m_framesRendered;
        return true;
    }
    if (!m_textureDecoded) {
        m_textureDecoded = true;
        m_texture = decodeTextureImage(*m_volume, m_textureImage.data(), m_textureImage.size());
    }
    m_renderFailed = renderGpu(*m_volume, view, projection, m_frame->depth.data(),
                               m_frame->color.empty() ? nullptr : m_frame->color.data(), width,
                               height, 0.1f, gridSize, m_texture, m_floor.data()) != 0;
    if (m_renderFailed)
        return false;
    ++m_framesRendered;
    return true;
}

bool DexelSimulator::renderFrame()
{
    return m_hasCamera && renderFrame(m_camera.view.data(), m_camera.projection.data(),
                                      m_camera.viewportWidth, m_camera.viewportHeight);
}

void DexelSimulator::setCamera(const SimCamera &camera)
{
    m_camera = camera;
    m_hasCamera = true;
}

float DexelSimulator::cameraAspect() const
{
    if (m_camera.viewportWidth <= 0)
        return 0.0f;
    return float(m_camera.viewportHeight) / float(m_camera.viewportWidth);
}

std::array<float, 3> DexelSimulator::volumeCentre() const
{
    if (!m_volume)
        return {0.0f, 0.0f, 0.0f};
    const CompressedVolume &v = *m_volume;
    if (m_fourAxis) {
        const glm::vec4 middle =
            glm::make_mat4(v.sceneFromVolume.data()) *
            glm::vec4(0.5f * kDexelCell * glm::vec3(float(v.width), float(v.height), v.topZ), 1.0f);
        return {middle.x, middle.y, middle.z};
    }
    return {float(v.width) * kDexelCell * 0.5f + v.origin[0] - gridSize[0] * 0.5f,
            float(v.height) * kDexelCell * 0.5f + v.origin[1] - gridSize[1] * 0.5f,
            v.topZ * kDexelCell * 0.5f + v.origin[2] + gridSize[2] * 0.5f};
}

void DexelSimulator::reset()
{
    playing = false;
    m_nextMove = 0;
    m_volume.reset();
    m_floor = {};
    m_floorTiles.reset(0, 0);
    m_texture = {};
    m_textureDecoded = false;
    m_camera.perspective = false;
    if (orthographicCamera)
        orthographicCamera();
}

void DexelSimulator::setStockTextureImage(std::vector<std::uint8_t> encoded)
{
    m_textureImage = std::move(encoded);
    // The device keeps the picture it was given per volume; a new one needs new copies.
    m_texture = {};
    m_textureDecoded = false;
    if (m_volume)
        releaseDeviceTexture(*m_volume);
}

void DexelSimulator::setTool(float radius, float length, int type)
{
    if (type < 0 || type == m_displayTool->type()) {
        if (m_displayTool->type() == 2)
            return;
        m_displayTool->setLength(length);
        m_displayTool->setRadius(radius);
    } else {
        switch (type) {
        case 0:
            m_displayTool = std::make_unique<ToolSphere>(radius, length);
            break;
        case 1:
            m_displayTool = std::make_unique<ToolCylinder>(radius, length);
            break;
        case 2:
            m_displayTool = std::make_unique<ToolPyramid>(0.1, length, radius);
            break;
        default:
            throw std::runtime_error(kNotImplemented);
        }
    }
    m_displayTool->buildFootprint();
}

} // namespace DexelNS
