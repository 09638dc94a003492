#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class FrameBuffer;
class Mesh;

// The picture a frame's leading line lists leave in the view, kept for the next frame. A board's
// copper and outlines come first after the depth clear and seldom change while a page is worked
// on; a software GL spent most of each frame drawing them again. When the next frame draws the
// same lists with the same strokes from the same view onto the same clear, its colour and depth
// are copied back instead. Lines already matched are drawn after all when the run turns out to
// differ, so what the view shows is always what drawing them gives. GUI thread, context current.
class LineRunCache
{
public:
    LineRunCache();
    ~LineRunCache();
    LineRunCache(const LineRunCache &) = delete;
    LineRunCache &operator=(const LineRunCache &) = delete;

    // The scene's draw begins; anything drawn before start() spoils the frame's run.
    void watch();
    // The target was just cleared (colour by the frame, depth by the scene): the run may begin.
    void start(bool fromClear, Camera *camera);
    // A line list about to be drawn: true when its drawing is taken care of here.
    bool take(Mesh &mesh, std::uint64_t stroke);
    // Anything else about to be drawn, or the run's bracket closing.
    void end();
    // Frames whose run was copied back instead of drawn (for checks).
    int reused = 0;

private:
    enum class State
    {
        Off,
        Watching,
        Matching,
        Recording
    };
    void replay();
    bool store();
    bool restore();

    State state = State::Off;
    bool touched = false;
    Camera *camera = nullptr;
    std::array<std::uint64_t, 9> header{};
    std::vector<std::uint64_t> strokes;
    std::vector<Mesh *> pending;
    std::array<std::uint64_t, 9> cachedHeader{};
    std::vector<std::uint64_t> cachedStrokes;
    std::unique_ptr<FrameBuffer> copy;
    // Framebuffer names belong to one context; a view whose context was made anew needs its own.
    std::uint64_t copyContext = 0;
};

// The process-wide run the mesh draws report to (null: none). The caller keeps it alive.
void setLineRun(LineRunCache *run);
LineRunCache *lineRun();
