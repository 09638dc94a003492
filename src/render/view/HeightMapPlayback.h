#pragma once

#include "ViewServices.h"

#include <array>
#include <cstdint>
#include <vector>

// The height grid a preview plays a path on: a float height per texel and
// the GL texture (GL_R32F) that shows it.
class HeightGrid
{
public:
    virtual ~HeightGrid() = default;
    virtual unsigned int texture() const = 0;
    virtual int columns() const = 0;
    virtual int rows() const = 0;
    virtual float height(int column, int row) const = 0;
    // Cuts the tool into the grid at (x, y) in tenths of a millimetre; the
    // answer is the changed texels (inclusive), or false when none changed.
    virtual bool stamp(int x, int y, float z, int tool, int &x0, int &y0, int &x1,
                       int &y1) = 0;
};

// The 2.5D height-map preview's playback: path points are stamped into the
// grid a frame's budget at a time and only the changed texels are streamed
// to the texture. GUI thread with the view's context current.
class HeightMapPlayback : public HeightMapLayer
{
public:
    struct PathPoint
    {
        double x = 0.0, y = 0.0, z = 0.0;
        std::uint8_t flag = 0;
        std::int32_t tool = 0;
    };
    struct StampedPoint
    {
        float x10 = 0.0f, y10 = 0.0f, z = 0.0f;
        std::uint8_t flag = 0;
        std::int32_t tool = 0;
    };
    struct PendingRect
    {
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        bool used = false;
    };
    struct StagingBuffer
    {
        std::vector<float> data;
        bool inUse = false;
    };

    explicit HeightMapPlayback(HeightGrid *heightGrid = nullptr) : grid(heightGrid) {}

    void playbackStep(float dt) override;
    bool isPlaying() const override { return playing; }
    void takePoints(std::uint64_t k);
    // Starts playing the path from its beginning.
    void start(std::vector<PathPoint> points);

    void markDirty(int x0, int y0, int x1, int y1);
    void flushDirtyRegion();
    void queueRectangle(int x, int y, int width, int height);
    void uploadPendingRectangles();
    StagingBuffer &acquireStagingBuffer(std::size_t texels);

    HeightGrid *grid;
    std::array<StagingBuffer, 4> staging;
    std::array<PendingRect, 16> pending;
    std::uint64_t pendingCount = 0;
    bool uploadPending = false;
    bool dirty = false;
    std::int32_t dirtyX0 = 0, dirtyX1 = 0, dirtyY0 = 0, dirtyY1 = 0;

    bool fastMode = false;
    float fastRemaining = 0.0f;
    std::int32_t progressPercent = 0;
    std::int32_t currentTool = 0;
    std::int32_t flushesThisFrame = 0;
    std::vector<PathPoint> path;
    std::uint64_t takenCount = 0;
    std::int32_t speed = 20;
    std::vector<StampedPoint> stamped;
    std::uint64_t nextIndex = 0;
    bool playing = false;
    bool playbackFinished = false;
    // Flushes and uploads so far, for diagnosis.
    std::uint64_t flushCount = 0;
};
