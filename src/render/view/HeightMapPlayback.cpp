/*
 * Cuts a tool path into a height grid step by step and keeps the grid's texture in step with it.
 * playbackStep drives it all: takePoints turns path points into stamped points, the grid cuts
 * them, markDirty gathers the changed texels in one box, and flushDirtyRegion passes that box
 * through the rectangle queue to the texture. Two positions carry the progress: takenCount runs
 * through path, nextIndex through stamped. start sets both back to 0. Without a grid the positions
 * still advance, but nothing is cut or uploaded.
 */
#include "HeightMapPlayback.h"

#include "../internal/Gl.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTile = 512;

// Works in 64 bits, so the product of two int sides cannot overflow.
std::int64_t rectArea(std::int64_t w, std::int64_t h)
{
    return w * h;
}

} // namespace

// The bounds are inclusive. The first mark after a flush replaces the box, because the old bounds
// are still in the fields.
void HeightMapPlayback::markDirty(int x0, int y0, int x1, int y1)
{
    if (!dirty) {
        dirtyX0 = x0;
        dirtyY0 = y0;
        dirtyX1 = x1;
        dirtyY1 = y1;
        dirty = true;
        return;
    }
    dirtyX0 = std::min(dirtyX0, x0);
    dirtyY0 = std::min(dirtyY0, y0);
    dirtyX1 = std::max(dirtyX1, x1);
    dirtyY1 = std::max(dirtyY1, y1);
}

void HeightMapPlayback::flushDirtyRegion()
{
    if (!dirty)
        return;
    ++flushCount;
    const int W = dirtyX1 - dirtyX0 + 1;
    const int H = dirtyY1 - dirtyY0 + 1;
    // The area decides, not the sides: 2000 by 100 texels go as one rectangle, while 1000 by 600
    // is handed on in four tiles, the last one 488 by 88.
    if (static_cast<std::int64_t>(W) * H <= static_cast<std::int64_t>(kTile) * kTile) {
        queueRectangle(dirtyX0, dirtyY0, W, H);
    } else {
        const int tw = std::min(W, kTile), th = std::min(H, kTile);
        for (int y = dirtyY0; y <= dirtyY1; y += th)
            for (int x = dirtyX0; x <= dirtyX1; x += tw)
                queueRectangle(x, y, std::min(tw, dirtyX1 - x + 1), std::min(th, dirtyY1 - y + 1));
    }
    dirty = false;
    uploadPendingRectangles();
}

// Merges the rectangle into a queued one where that costs little, else appends it. A union may
// include unchanged texels; the heights are read from the grid at upload, so these just get their
// current value again.
void HeightMapPlayback::queueRectangle(int x, int y, int width, int height)
{
    auto unionOf = [](const PendingRect &e, int rx, int ry, int rw, int rh) {
        const int x0 = std::min(e.x, rx), y0 = std::min(e.y, ry);
        const int x1 = std::max(e.x + e.width, rx + rw), y1 = std::max(e.y + e.height, ry + rh);
        return PendingRect{x0, y0, x1 - x0, y1 - y0, true};
    };
    uploadPending = true;
    if (pendingCount == 0) {
        pending[0] = PendingRect{x, y, width, height, true};
        pendingCount = 1;
        return;
    }
    for (std::uint64_t i = 0; i < pendingCount; ++i) {
        PendingRect &e = pending[i];
        if (!e.used)
            continue;
        const PendingRect m = unionOf(e, x, y, width, height);
        // The first entry that fits wins. With an entry of 10 by 10 at x = 0, another at x = 8
        // gives a union of 180, within 200, and is merged; one at x = 12 gives 220 and stays
        // separate.
        if (rectArea(m.width, m.height) <= 2 * rectArea(e.width, e.height)) {
            e = m;
            return;
        }
    }
    if (pendingCount < pending.size()) {
        pending[pendingCount++] = PendingRect{x, y, width, height, true};
        return;
    }
    // A full queue must not lose the change (the texture would stay stale):
    // it joins the entry whose union grows least.
    std::uint64_t best = 0;
    std::int64_t bestGrowth = -1;
    for (std::uint64_t i = 0; i < pendingCount; ++i) {
        const PendingRect m = unionOf(pending[i], x, y, width, height);
        const std::int64_t growth =
            rectArea(m.width, m.height) - rectArea(pending[i].width, pending[i].height);
        // A union is never smaller than its entry, so a negative bestGrowth can only mean that
        // none was looked at yet.
        if (bestGrowth < 0 || growth < bestGrowth) {
            bestGrowth = growth;
            best = i;
        }
    }
    pending[best] = unionOf(pending[best], x, y, width, height);
}

// Lends a buffer that holds at least the wanted texels; the borrower clears inUse when done. With
// all four lent out, the first is handed out again and its content overwritten.
HeightMapPlayback::StagingBuffer &HeightMapPlayback::acquireStagingBuffer(std::size_t texels)
{
    for (StagingBuffer &b : staging) {
        if (b.inUse)
            continue;
        // Half as much again is reserved, so slightly larger rectangles later need no new
        // allocation.
        if (b.data.capacity() < texels)
            b.data.reserve(texels * 3 / 2);
        b.data.resize(texels);
        b.inUse = true;
        return b;
    }
    staging[0].data.resize(texels);
    return staging[0];
}

void HeightMapPlayback::uploadPendingRectangles()
{
    if (!uploadPending)
        return;
    if (grid) {
        glBindTexture(GL_TEXTURE_2D, grid->texture());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        for (std::uint64_t i = 0; i < pendingCount; ++i) {
            const PendingRect &r = pending[i];
            if (!r.used || r.width <= 0 || r.height <= 0)
                continue;
            StagingBuffer &b =
                acquireStagingBuffer(static_cast<std::size_t>(r.width) * r.height);
            for (int row = 0; row < r.height; ++row)
                for (int c = 0; c < r.width; ++c)
                    b.data[static_cast<std::size_t>(c + row * r.width)] =
                        grid->height(r.x + c, r.y + row);
            // GL has copied the data when this call returns, so the buffer can be given back at
            // once.
            glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RED, GL_FLOAT,
                            b.data.data());
            b.inUse = false;
        }
        glFlush();
        // glFlush only sends the commands off; in fast mode the step also waits until they are
        // done.
        if (fastMode)
            glFinish();
    }
    pendingCount = 0;
    uploadPending = false;
    for (PendingRect &r : pending)
        r.used = false;
}

// Rewinds to the first point of a new path. The grid is not reset, so the path cuts into what is
// there, and speed and fast mode carry over. An empty path stops at the first step.
void HeightMapPlayback::start(std::vector<PathPoint> points)
{
    path = std::move(points);
    stamped.clear();
    takenCount = 0;
    nextIndex = 0;
    progressPercent = 0;
    playing = true;
}

// Takes up to k further path points. x and y are scaled to tenths, as the grid's stamp expects; z
// is not.
void HeightMapPlayback::takePoints(std::uint64_t k)
{
    const std::uint64_t n = path.size();
    const std::uint64_t target = std::min<std::uint64_t>(n, takenCount + k);
    auto stampedOf = [](const PathPoint &p, std::uint8_t flag) {
        return StampedPoint{static_cast<float>(p.x * 10.0), static_cast<float>(p.y * 10.0),
                            static_cast<float>(p.z), flag, p.tool};
    };
    // The starting point goes in with flag 0. The loop then meets the same point at distance 0 and
    // skips it, so the entry with flag 0 is the one that stays.
    if (fastMode && stamped.empty() && takenCount < n)
        stamped.push_back(stampedOf(path[takenCount], 0));
    for (std::uint64_t i = takenCount; i < target; ++i) {
        const StampedPoint s = stampedOf(path[i], path[i].flag);
        if (!stamped.empty()) {
            const StampedPoint &last = stamped.back();
            const float dx = s.x10 - last.x10, dy = s.y10 - last.y10, dz = s.z - last.z;
            // The distance is measured from the last point kept, not the last one seen, so a run
            // of tiny steps still yields a point once it adds up.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < 0.001f)
                continue;
        }
        stamped.push_back(s);
    }
    // Skipped points count as taken too; otherwise the end of the path would never be reached.
    takenCount = target;
}

void HeightMapPlayback::playbackStep(float dt)
{
    const std::uint64_t n = path.size();
    const int s = speed;
    const int a = n <= 2000 ? 1 : (n <= 5000 ? 5 : 10);
    const int c = fastMode ? 10 : a == 1 ? 3 : (a == 5 ? 5 : 10);
    const int budget = fastMode ? 5 * s : s;
    // At speed 20 a path of up to 2000 points takes 20 / 5 + 3 = 7 points at a time, or 14 in fast
    // mode.
    const std::uint64_t k = static_cast<std::uint64_t>(s / 5 + c);
    // Near-duplicate points are dropped from the stamped list, so the end is
    // when every point was taken and every stamped one drawn, not when the
    // stamped index reaches the path's count.
    auto finished = [&] { return takenCount >= n && nextIndex >= stamped.size(); };
    if (playing && !finished()) {
        playbackFinished = false;
        if ((fastMode || nextIndex + k / 2 >= stamped.size()) && takenCount < n)
            takePoints(k);
        flushesThisFrame = 0;
        int i = 0;
        // The step ends at the first of three limits: the budget, the stamped points at hand or
        // four flushes.
        while (i < budget && nextIndex < stamped.size() && flushesThisFrame < 4) {
            const StampedPoint &p = stamped[nextIndex];
            int x0, y0, x1, y1;
            if (grid && grid->stamp(static_cast<int>(p.x10), static_cast<int>(p.y10), p.z, p.tool,
                                    x0, y0, x1, y1))
                markDirty(x0, y0, x1, y1);
            ++i;
            ++nextIndex;
            // Stamps per flush: at speed 20 a short path flushes after every 3 stamps, one of more
            // than 5000 points after every 12, or every 3 in fast mode.
            int h = std::max(1, a + s / 10);
            if (fastMode)
                h = std::max(1, h / 4);
            if (i % h == 0 || nextIndex == stamped.size() || i == budget) {
                flushDirtyRegion();
                ++flushesThisFrame;
            }
        }
        // Counts points taken, not drawn, so 100 can show while the last stamps are still to come.
        progressPercent = n ? static_cast<std::int32_t>(takenCount * 100 / n) : 100;
        // The tool of the point drawn next (the last one once all are drawn).
        if (!stamped.empty())
            currentTool = stamped[std::min<std::uint64_t>(nextIndex, stamped.size() - 1)].tool;
        if (finished()) {
            playing = false;
            playbackFinished = true;
            flushDirtyRegion();
        }
        if (fastMode) {
            fastRemaining -= dt;
            if (fastRemaining <= 0.0f)
                fastMode = false;
        }
        return;
    }
    // Reached when nothing is left to play or playback is stopped. The flag makes the closing
    // flush happen once, not at each later step.
    if (finished() && !playbackFinished) {
        playbackFinished = true;
        flushDirtyRegion();
    }
    playing = false;
}
