/*
 * Runs the milling on a thread of its own: simulationRun loads the data, advances it a batch of
 * moves at a time and ends in finalizeRun. Columns touched by a batch gather in dirtyRows until
 * publishDelta can put them in the single delta slot, while shareSnapshot copies the whole volume
 * when one is wanted. The volumes, progress and version that other threads see change under
 * stateMutex; speed settings and pause waits use speedMutex instead.
 */
#include "ToolSweep.h"
#include "internal/Log.h"
#include "internal/Messages.h"
#include "internal/SessionImpl.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <utility>

namespace stocksim {

namespace {

using Clock = SessionClock;
using std::chrono::milliseconds;

constexpr std::size_t kLargeGrid = 1'000'000;
constexpr std::size_t kVeryLargeGrid = 3'000'000;
constexpr int kLargeGridMoves = 32;
constexpr auto kPausedWait = milliseconds(16);
constexpr auto kPublishInterval = milliseconds(33);
constexpr auto kFinalDeltaTime = milliseconds(500);
constexpr auto kFinalDeltaRetry = milliseconds(16);

} // namespace

// loadState turns to Error last, once the exception and its text are stored, and all three change
// under errorMutex.
void DexelMillingSession::Impl::captureError(std::exception_ptr error, const std::string &text)
{
    qCWarning(lcStocksim).noquote() << "simulation run failed:" << QString::fromStdString(text);
    const std::lock_guard<std::mutex> lock(errorMutex);
    runError = std::move(error);
    loadError = text;
    loadState = LoadState::Error;
}

// Shows the bare stock before the run starts. Readers get a copy, so they do not share columns
// with the milling, and it is made outside the lock so that they are not held up by the copying.
// In final-result mode there is no copy and both volume pointers become null.
void DexelMillingSession::Impl::installStock(const std::shared_ptr<CompressData> &data)
{
    if (!data || stopRequested)
        return;
    std::shared_ptr<const CompressVolume> copy;
    if (!finalResultMode)
        copy = std::make_shared<const CompressVolume>(static_cast<const CompressVolume &>(*data));
    // Asked again because copying a large grid takes time in which a stop can arrive.
    if (stopRequested)
        return;
    {
        const std::lock_guard<std::mutex> lock(stateMutex);
        liveData = data;
        cachedStock = copy;
        sharedVolume = copy;
        progress = {data->nextMove, data->totalMoves, false};
        ++version;
        visibleProgress = progress;
        visibleVersion = version;
    }
    loadState = LoadState::StockReady;
    loadState = LoadState::PreparingToolCollisionData;
}

// Packs the dirty part of each row into a new delta and puts it in the slot. Returns false while
// an earlier delta is pending or taken; dirtyRows is then left alone, so the changes keep adding
// up and go out with the next one. With no dirty rows it still publishes a delta without runs,
// which carries the progress.
bool DexelMillingSession::Impl::publishDelta(bool final)
{
    std::shared_ptr<CompressData> data;
    {
        const std::lock_guard<std::mutex> lock(stateMutex);
        if (pendingDelta || takenDelta)
            return false;
        data = liveData;
    }
    if (!data)
        return false;
    // A clean row is stored as {countX, 0}; its negative width counts as zero.
    std::size_t n = 0;
    for (const auto &[first, end] : dirtyRows)
        n += std::size_t(std::max(0, end - first));
    auto delta = std::make_shared<MillingPreviewDelta>();
    delta->columns.reserve(n);
    for (std::size_t p = 0; p < kCollisionKinds; ++p) {
        delta->collisionPresent[p] = data->isCollisionChannelTouched(p);
        if (delta->collisionPresent[p])
            delta->collisionRanges[p].reserve(n);
    }
    const std::size_t countX = std::size_t(data->countX);
    for (std::size_t y = 0; y < dirtyRows.size(); ++y) {
        const auto [first, end] = dirtyRows[y];
        if (first >= end)
            continue;
        // firstColumn is the size before the insert. Row 5 with columns 10 to 14 and row 6 with 12
        // to 20, ends exclusive, give runs starting at 0 and 4 and 12 columns in all; on a grid
        // 100 wide, row 5 is read from index 510.
        delta->runs.push_back({std::int32_t(y), first, end, 0, delta->columns.size()});
        const auto from = data->columns.begin() + std::ptrdiff_t(y * countX + std::size_t(first));
        delta->columns.insert(delta->columns.end(), from, from + (end - first));
        for (std::size_t p = 0; p < kCollisionKinds; ++p) {
            const auto &channel = data->collisionRanges[p];
            if (delta->collisionPresent[p] && channel.size() == data->columns.size()) {
                const auto c = channel.begin() + std::ptrdiff_t(y * countX + std::size_t(first));
                delta->collisionRanges[p].insert(delta->collisionRanges[p].end(), c,
                                                 c + (end - first));
            }
        }
    }
    delta->progress = {data->nextMove, data->totalMoves, final};
    delta->countX = std::int32_t(data->countX);
    delta->countY = std::int32_t(data->countY);
    {
        // The version is raised and the delta stored in one locked step, so a reader holding the
        // lock never finds the new version without its delta. visibleProgress stays as it was,
        // since the shared volume has not changed.
        const std::lock_guard<std::mutex> lock(stateMutex);
        ++version;
        delta->version = version;
        delta->runGeneration = runGeneration;
        progress = delta->progress;
        pendingDelta = std::move(delta);
    }
    // Reset only now that the delta is out; clearing before the slot test would lose the changes
    // on a false return.
    for (auto &row : dirtyRows)
        row = {std::int32_t(countX), 0};
    return true;
}

// Serves a request for a whole volume. It does nothing while a delta is pending or taken, and
// snapshotWanted then stays set, so a later pass of the loop tries again.
void DexelMillingSession::Impl::shareSnapshot(const CompressData &data)
{
    if (finalResultMode || !snapshotWanted)
        return;
    {
        const std::lock_guard<std::mutex> lock(stateMutex);
        if (pendingDelta || takenDelta)
            return;
    }
    // Only this thread writes the columns: they are read here without a lock. The spare is
    // private to this thread, so writing into it keeps its storage without a reader seeing it.
    std::shared_ptr<CompressVolume> copy = std::move(spareSnapshot);
    if (copy)
        *copy = static_cast<const CompressVolume &>(data);
    else
        copy = std::make_shared<CompressVolume>(static_cast<const CompressVolume &>(data));
    std::shared_ptr<const CompressVolume> replaced;
    {
        const std::lock_guard<std::mutex> lock(stateMutex);
        // replaced keeps the old volume alive past the lock, so releasing or reusing it does not
        // hold up readers.
        replaced = std::exchange(sharedVolume, copy);
        progress = {data.nextMove, data.totalMoves, false};
        ++version;
        visibleProgress = progress;
        visibleVersion = version;
        snapshotWanted = false;
    }
    // lastSnapshot moves on to the new copy, and previous names the one made here before it. The
    // stock copy from installStock therefore fails the owner test below and is not reused.
    std::weak_ptr<CompressVolume> previous = std::exchange(lastSnapshot, copy);
    // Out of sharedVolume nobody can take a new hold on it; a count of one means every other
    // holder is done reading. Only a volume made here is written again.
    if (replaced && replaced.use_count() == 1 && !previous.owner_before(replaced) &&
        !replaced.owner_before(previous)) {
        std::atomic_thread_fence(std::memory_order_acquire);
        spareSnapshot = previous.lock();
    }
}

void DexelMillingSession::Impl::finalizeRun()
{
    const std::lock_guard<std::mutex> lock(stateMutex);
    if (!liveData)
        return;
    spareSnapshot.reset();
    // The milled data itself becomes the shared volume without a copy, which works because no move
    // is made after this. After a stop, readers keep the last volume they had.
    if (!stopRequested)
        sharedVolume = liveData;
    progress = {liveData->nextMove, liveData->totalMoves, true};
    // A published final delta has already raised the version, so it is not raised twice for the
    // same end.
    if (finalResultMode || !finalDeltaPublished || stopRequested)
        ++version;
    dropPendingDelta = !finalResultMode && !finalDeltaPublished;
    visibleProgress = progress;
    visibleVersion = version;
}

void DexelMillingSession::Impl::simulationRun(Loader loader)
{
    try {
        std::shared_ptr<CompressData> data = loader();
        // Frees whatever the loader holds before the long run starts.
        loader = nullptr;
        if (!data)
            throw std::runtime_error(messages::kNoVolumeData);
        if (stopRequested) {
            finished = true;
            return;
        }
        const std::size_t columns = data->columns.size();
        dirtyRows.assign(std::size_t(data->countY), {std::int32_t(data->countX), 0});
        {
            // The channels are created here, under the lock, because buildStockData leaves them
            // out when it has already handed the stock to a callback.
            const std::lock_guard<std::mutex> lock(stateMutex);
            liveData = data;
            for (std::size_t p = 0; p < kCollisionKinds; ++p)
                if (data->partPresent[p] && !data->hasCollisionChannel(p))
                    data->ensureCollisionChannel(p);
            progress = {data->nextMove, data->totalMoves, false};
            ++version;
        }
        loadState = LoadState::Ready;

        std::int32_t lastPublishedMove = data->nextMove;
        Clock::TimePoint lastPublishTime = clock->now();
        std::vector<DirtyRect> rects;
        while (!stopRequested && data->nextMove < data->totalMoves) {
            shareSnapshot(*data);
            // Read once, so the pause test and the batch limit below use the same point even if it
            // is moved meanwhile. A negative value means there is none.
            const std::int32_t pausePoint = pauseAt;
            if (!finalResultMode && pausePoint >= 0 && data->nextMove >= pausePoint) {
                // Kept if a new point came in meanwhile.
                std::int32_t expected = pausePoint;
                pauseAt.compare_exchange_strong(expected, -1);
                paused = true;
            }
            if (paused) {
                // A pause can catch changes that are not published yet. They go out once;
                // lastPublishedMove keeps later passes from sending empty deltas.
                if (!finalResultMode && data->nextMove != lastPublishedMove &&
                    publishDelta(false)) {
                    lastPublishedMove = data->nextMove;
                    lastPublishTime = clock->now();
                }
                // Ends after 16 ms even without a wake-up, so the loop comes round to
                // shareSnapshot while paused.
                std::unique_lock<std::mutex> lock(speedMutex);
                clock->waitUntil(wakeCondition, lock, clock->now() + kPausedWait,
                                 [this] { return !paused || stopRequested; });
                continue;
            }
            int moves = baseMovesPerStep;
            int preset = 0;
            if (!finalResultMode) {
                const std::lock_guard<std::mutex> lock(speedMutex);
                preset = speedPreset;
                moves = std::max(1, workPerStep);
            }
            if (columns >= kLargeGrid)
                moves = std::min(moves, kLargeGridMoves);
            // Not past the move the run is to pause at.
            if (!finalResultMode && pausePoint > data->nextMove)
                moves = std::min(moves, pausePoint - data->nextMove);
            const int publishInterval = std::max(moves, progressIntervalMoves);
            const int most = std::max(1, omp_get_max_threads());
            // Of 16 threads a run may use 8 from a million columns and 5 from three million, and
            // at most 4 while the camera is in use. The cap never falls below one.
            int cap = most;
            if (columns >= kVeryLargeGrid)
                cap = std::max(1, most / 3);
            else if (columns >= kLargeGrid)
                cap = std::max(1, most / 2);
            if (cameraInteractionActive)
                cap = std::min(cap, std::max(1, most / 4));

            // No delta is made in this mode; only progress and version move, at the last move and
            // every publishInterval moves before it.
            if (finalResultMode) {
                if (!advanceMoves(moves, *data, &stopRequested, cap, nullptr))
                    break;
                if (data->nextMove >= data->totalMoves ||
                    data->nextMove - lastPublishedMove >= publishInterval) {
                    const std::lock_guard<std::mutex> lock(stateMutex);
                    progress = {data->nextMove, data->totalMoves, false};
                    ++version;
                    lastPublishedMove = data->nextMove;
                }
                continue;
            }

            const Clock::TimePoint t0 = clock->now();
            rects.clear();
            if (!advanceMoves(moves, *data, &stopRequested, cap, &rects))
                break;
            // Each row keeps a single span, so it can cover untouched columns: 10 to 14 joined
            // with 30 to 40 becomes 10 to 40.
            for (const DirtyRect &r : rects)
                for (std::int32_t y = r.rowBegin; y < r.rowEnd; ++y) {
                    auto &row = dirtyRows[std::size_t(y)];
                    row.first = std::min(row.first, r.columnBegin);
                    row.second = std::max(row.second, r.columnEnd);
                }
            const Clock::TimePoint t1 = clock->now();
            const double elapsed =
                double(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count()) / 1e6;
            if (preset != 0) {
                const std::lock_guard<std::mutex> lock(speedMutex);
                // The preset may have changed while the moves ran; the time measured for the old
                // one must not tune the new one.
                if (speedPreset == preset) {
                    const int top = tuningCap(preset, baseMovesPerStep);
                    // Steers towards batches of 20 to 50 ms. Below that the work doubles but stops
                    // at top: with top 12, 5 becomes 10 and 8 becomes 12. Above it the work
                    // halves, down to 1.
                    int w = std::clamp(workPerStep, 1, top);
                    if (elapsed < 20.0 && w < top)
                        w = top / 2 >= w ? 2 * w : top;
                    else if (elapsed > 50.0 && w > 1)
                        w = std::max(1, w / 2);
                    workPerStep = w;
                }
            }
            // lastPublishTime moves on only when the slot took the delta, so a full slot is tried
            // again after the next batch.
            if ((t1 - lastPublishTime >= kPublishInterval || paused ||
                 data->nextMove >= data->totalMoves) &&
                publishDelta(false)) {
                lastPublishedMove = data->nextMove;
                lastPublishTime = clock->now();
            }
            const int pacing = pacingMs;
            if (pacing > 0) {
                std::unique_lock<std::mutex> lock(speedMutex);
                // Remembered so that a wake-up after a speed change ends the wait instead of
                // sitting out the old delay.
                const std::uint64_t generation = speedGeneration;
                clock->waitUntil(
                    wakeCondition, lock, clock->now() + milliseconds(pacing), [this, generation] {
                        return stopRequested || paused || speedGeneration != generation;
                    });
            }
        }

        if (!finalResultMode && !stopRequested) {
            // The last changes need a free slot. The loop waits for the reader for up to 500 ms,
            // then gives up and leaves finalDeltaPublished false, which finalizeRun answers by
            // raising the version and setting dropPendingDelta.
            const Clock::TimePoint deadline = clock->now() + kFinalDeltaTime;
            while (!stopRequested && clock->now() < deadline) {
                if (publishDelta(true)) {
                    const std::lock_guard<std::mutex> lock(stateMutex);
                    finalDeltaPublished = true;
                    break;
                }
                // Takes stateMutex, not speedMutex, because the test reads both delta pointers.
                std::unique_lock<std::mutex> lock(stateMutex);
                clock->waitUntil(previewCondition, lock, clock->now() + kFinalDeltaRetry, [this] {
                    return stopRequested || (!pendingDelta && !takenDelta);
                });
            }
        }
    } catch (const std::bad_alloc &) {
        // This handler has to come before the one for std::exception, which would match as well.
        captureError(std::current_exception(), messages::kNoMemory);
    } catch (const std::exception &e) {
        captureError(std::current_exception(), e.what());
    } catch (...) {
        captureError(std::current_exception(), messages::kUnknownError);
    }
    // Reached after an error too. finished is set last, so whoever sees it finds the final state
    // in place.
    finalizeRun();
    finished = true;
}

} // namespace stocksim
