#pragma once

#include "CompressedVolume.h"
#include "DexelProgram.h"
#include "DexelGpuRender.h"
#include "DexelTools.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Replays a G-code program on a CompressedVolume inside the program, without the milling
// library: one prepared tool solid per tool and angle, stamped with its tip at every
// densified point.
// Runs on its owner's thread.
namespace DexelNS {

namespace internal {
class WorkerTeam;
}

// A rendered frame: depth per pixel (0 where nothing was hit), RGBA colour, row 0 first.
struct SimFrame
{
    SimFrame(int w, int h)
        : depth(std::size_t(w) * std::size_t(h), 0.0f),
          color(std::size_t(w) * std::size_t(h) * 4, 0.0f), width(w), height(h)
    {
    }
    std::vector<float> depth;
    std::vector<float> color;
    int width;
    int height;
};

// What the simulator needs of the view each tick: column-major matrices in scene
// millimetres and the viewport in pixels.
struct SimCamera
{
    std::array<float, 16> view{};
    std::array<float, 16> projection{};
    int viewportWidth = 0;
    int viewportHeight = 0;
    bool perspective = true;
};

// When a tick renders: on the tick that stops playing, when the camera moved, and otherwise
// every 4th tick while playing (n >= 1) or every 12th at rest. One pacing serves every
// simulator of the process.
class RenderPacing
{
public:
    // Moves the simulation view cuts a tick while playing.
    static constexpr int kMovesPerTick = 200;
    static constexpr int kPlayingEvery = 4;
    static constexpr int kIdleEvery = 12;
    bool due(bool playing, int n, const SimCamera &camera);
    void reset() { *this = RenderPacing{}; }
    int frameCounter() const { return m_frameCounter; }

private:
    bool m_wasPlaying = false;
    int m_frameCounter = 0;
    bool m_hasLast = false;
    std::array<float, 16> m_lastView{};
    std::array<float, 16> m_lastProjection{};
};
RenderPacing &renderPacing();

class DexelSimulator
{
public:
    DexelSimulator();

    // `source` is the G-code itself when isText, else a file path. Throws
    // std::invalid_argument for a tool the solids refuse (radius not above 0) and
    // std::length_error for a program or tool beyond the sizes one simulation allocates.
    void load(const std::string &source, bool isText);
    // One frame tick: cuts up to n moves when playing (stopping once the last move is cut),
    // then renders the frame when the pacing says so and a camera is set.
    void step(int n);
    void stepOnce(int n);
    // The whole program at once.
    void runAll();
    // Renders the volume into frame(), on the CPU when cpuRender is set and with OpenCL
    // otherwise, at half the viewport while playing and 0.8 of it at rest (at least 500
    // wide). `view` and `projection` are column-major in scene millimetres; depths come out
    // in cells. A viewport without pixels renders nothing. False when nothing was rendered
    // (no volume, no viewport, or the OpenCL caster failed and said why on the error stream).
    bool renderFrame(const float *view, const float *projection, int viewportWidth,
                     int viewportHeight);
    // The same with the camera set last; nothing before one is set.
    bool renderFrame();
    // The view's camera, taken for every later tick.
    void setCamera(const SimCamera &camera);
    const SimCamera &camera() const { return m_camera; }
    // Viewport height over width; 0 without a viewport.
    float cameraAspect() const;
    // The middle of the stock in scene millimetres, (0, 0, 0) without a volume. A four-axis
    // stock lies where its program's frame line puts it, and without one about the scene's
    // middle.
    std::array<float, 3> volumeCentre() const;
    // Frames rendered so far, failed ones not counted.
    int framesRendered() const { return m_framesRendered; }
    // Whether the last render asked of the OpenCL caster failed.
    bool renderFailed() const { return m_renderFailed; }
    // Drops the volume until the next load and turns the camera orthographic: its own copy
    // and, through `orthographicCamera`, the view's.
    void reset();
    // Changes the display tool; throws std::runtime_error "not implement" for an unknown type.
    void setTool(float radius, float length, int type);
    SimToolSpec toolSpec(int number);

    // The stock with every cut so far; null before a load. Every reader of the columns comes
    // through here (or frameStock, as a frame does, or stock(), as an export does): a tick leaves the cuts from above
    // pending, and this cuts them in. Columns held from an earlier call show the cuts only once it is called again.
    const CompressedVolume *volume() const;
    // What a frame reads, cutting nothing in: the columns as cut so far and, per column, the
    // floor the cuts from above have lowered it to that it does not show yet (infinity where
    // none waits; a column kept as its top alone has that as its floor), as
    // CompressedVolume::isSolid and the casters take them. Valid until the
    // next cut or read of the stock; null before a load.
    struct FrameStock
    {
        const CompressedVolume *columns = nullptr;
        const float *floors = nullptr;
    };
    FrameStock frameStock() const;
    // What a reader of the whole stock takes: the same, with every floor over a column kept
    // whole cut into it; the columns kept as their tops alone (CompressedVolume::topOnly) are
    // read as those, in one float each, not in the columns' hundred bytes. columnAsCut reads
    // any column so. Valid as frameStock's is.
    FrameStock stock() const;
    const std::vector<SimMove> &moves() const { return m_moves; }
    const SimFrame *frame() const { return m_frame.get(); }
    const Tool &displayTool() const { return *m_displayTool; }
    // Solids prepared per tool number, by angle.
    const std::map<int, std::map<float, std::unique_ptr<Tool>>> &toolCache() const
    {
        return m_toolCache;
    }
    const Box3 &programBox() const { return m_programBox; }
    int nextMove() const { return m_nextMove; }
    int currentLine() const { return m_currentLine; }
    bool fourAxis() const { return m_fourAxis; }

    bool playing = false;
    bool cpuRender = false;
    // Threads that cut, each its own bands of rows: at most this many (0: one per hardware
    // thread).
    int threadCap = 0;
    // Memory the tool stamps may hold: past it, the stamps of solids the latest moves did not
    // use are dropped, to be made again when met. A four-axis program may turn its tool to
    // thousands of angles, each a stamp of megabytes.
    std::size_t stampBudget = std::size_t(1) << 30;
    // Memory the tool stamps hold now.
    std::size_t stampBytes() const { return m_stampBytes; }
    // The scene's grid box (mm) that places a four-axis stock's picture; zero when none is
    // shown. The cut never reads it: the moves are cells of the volume.
    std::array<float, 3> gridSize{};
    // Switches the view's camera to orthographic projection (reset calls it).
    std::function<void()> orthographicCamera;

    // The project's stock picture, encoded in any format the image decoder reads; the OpenCL
    // caster decodes it once per volume. Empty or undecodable: a plain white stock.
    void setStockTextureImage(std::vector<std::uint8_t> encoded);
    // The picture the caster draws the current volume with (empty before the first frame).
    const StockTexture &stockTexture() const { return m_texture; }

private:
    void buildToolCache();
    Tool &solidFor(const SimMove &move);
    // Solids of one quarter-turn class to make: sharing the stamp of `source` (one made
    // before, or null) or of the first of them.
    struct SolidClass
    {
        const Tool *source = nullptr;
        std::vector<Tool *> solids;
        // The stamp's grids the class's placements read (see Tool::stampGridAt).
        std::uint32_t grids = 0;
    };
    // Makes the classes' stamps side by side on up to `threads` threads, each class on one;
    // rethrows the first failure.
    void buildSolids(const std::vector<SolidClass> &classes, int threads) const;
    // Moves [begin, end) in order, on up to threadCap threads, in ranges whose fresh stamps
    // keep within the budget.
    void cutMoves(int begin, int end);
    void cutRange(int begin, int end);
    void cutChunk(int n);
    // The stock's corner in scene millimetres, from the program box.
    void placeVolume();
    // Trims the fresh volume to a round bar of `radius` mm about the program's rotary axis.
    void roundVolume(float radius);

    std::vector<SimMove> m_moves;
    std::unique_ptr<CompressedVolume> m_volume;
    std::unique_ptr<Tool> m_displayTool;
    std::unique_ptr<SimFrame> m_frame;
    int m_nextMove = 0;
    int m_currentLine = 0;
    bool m_fourAxis = false;
    std::map<int, SimToolSpec> m_toolSpecs;
    std::map<int, std::map<float, std::unique_ptr<Tool>>> m_toolCache;
    // The cache's solids by tool number and class angle.
    std::map<std::pair<int, float>, std::vector<Tool *>> m_classes;
    // The solid solidFor found last, and for which tool and angle.
    Tool *m_lastSolid = nullptr;
    std::int32_t m_lastSolidTool = 0;
    double m_lastSolidAngle = 0;
    // Solids of the cache holding a stamp, the longest unused first, how many hold each
    // stamp, and what the stamps hold.
    std::vector<Tool *> m_built;
    std::map<const void *, std::size_t> m_stampHolders;
    std::size_t m_stampBytes = 0;
    std::size_t m_largestStamp = 0;
    // Per column, the floor cuts from above have lowered it to and the column does not show
    // yet: infinity where none waits, and a column kept as its top alone's top (see
    // CompressedVolume::topOnly). Kept across ticks and frames (the casters read them
    // beside the columns); cut into the columns (settleStock) before anything else reads
    // them, and before any other cut of the same columns. Every change of one marks its row
    // in the volume's changedFloorRows.
    mutable std::vector<float> m_floor;
    // The threads that cut beside this one, waiting between ticks; started when first wanted.
    mutable std::shared_ptr<internal::WorkerTeam> m_team;
    internal::WorkerTeam &team() const;
    mutable FloorTiles m_floorTiles;
    // With `pendingOnly`, the columns kept as heights alone stay so (see stock()).
    void settleStock(bool pendingOnly) const;
    Box3 m_programBox;
    bool m_hasFrame = false;
    std::array<float, 16> m_programFrame{};
    SimCamera m_camera;
    bool m_hasCamera = false;
    int m_framesRendered = 0;
    bool m_renderFailed = false;
    std::vector<std::uint8_t> m_textureImage;
    StockTexture m_texture;
    bool m_textureDecoded = false;
};

// The solid of a tool spec: 1 cylinder, 2 pyramid, anything else a sphere.
std::unique_ptr<Tool> makeToolSolid(const SimToolSpec &spec);

} // namespace DexelNS
