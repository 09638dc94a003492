/*
 * Drives the preview worker process from a thread of its own and hands finished frames to the
 * display. Callers queue maps and deltas as jobs and leave at most one render request waiting;
 * runPreviewRendererCommands() sends them to the worker one exchange at a time, and
 * requestPreviewFrame() picks frames up from shared memory without waiting for a render. One mutex
 * guards the state that both sides use, and it is released during every exchange. Each reset
 * raises the generation, which marks older work as stale, while the job sequence tells which data
 * a frame shows.
 */
#include "PreviewRenderer.h"

#include "../internal/Log.h"

#include <stocksim/worker_ipc/OpenClDeviceSettings.h>
#include <stocksim/worker_ipc/PacketCodec.h>
#include <stocksim/worker_ipc/PreviewRequests.h>
#include <stocksim/worker_ipc/SharedFrames.h>
#include <stocksim/worker_ipc/WorkerConnection.h>

#include <QThread>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace stocksim {

namespace {

using namespace worker_ipc;

// Guards every exchange against a hung worker only (a worker that dies is seen at once): a
// loaded machine building the OpenCL program on a software device took close to a minute.
constexpr int kExchangeTimeoutMs = 180000;
constexpr auto kIdleWait = std::chrono::milliseconds(100);
// With every slot held by the display, wait about a frame before asking again.
constexpr auto kSlotWait = std::chrono::milliseconds(16);
constexpr char kRenderReplyStage[] = "renderer.render_reply";
constexpr char kAckMismatch[] = "shared_frame_ack_mismatch";
// Replayed surfaces kept for renders not yet shown.
constexpr std::size_t kMostPcbResults = 4;

// The frame metadata carries matrices as plain arrays of 16 floats; the element order is kept as
// it is, here and in matrixOf().
void copyMatrix(float *to, const Matrix4 &from)
{
    std::memcpy(to, from.data(), sizeof(float) * 16);
}

Matrix4 matrixOf(const float *from)
{
    Matrix4 m;
    std::memcpy(m.data(), from, sizeof(float) * 16);
    return m;
}

} // namespace

// The renderer thread's own state, never touched by other threads.
struct PreviewRenderer::Worker
{
    WorkerConnection connection;
    std::shared_ptr<SharedFrames> ring;
    std::uint64_t renderCounter = 0;
    // False until a map or delta has gone out completely, and again after a session reset; renders
    // wait for it. The applied values below describe the data the worker then holds.
    bool haveApplied = false;
    std::int64_t appliedGeneration = 0;
    std::int64_t appliedJobSequence = 0;
    std::int32_t appliedPosition = 0;
    // Lets renders and jobs take turns when both are waiting.
    bool renderedLast = false;
    // A delta of a PCB program is still going out in chunks: its surface cannot be replayed
    // yet, so renders wait.
    bool holdRenders = false;
    std::unique_ptr<PcbSurfaceReplay> pcbReplay;
    // The last program tried, kept even when its replay failed, so that a failure is not repeated
    // with every job.
    std::shared_ptr<const PcbSurfaceProgram> replayProgram;
    std::int64_t replayGeneration = -1;
    std::shared_ptr<const PcbSurfaceSnapshot> pcbSurface;
};

std::unique_ptr<PreviewRenderer>
PreviewRenderer::createPreviewRenderer(std::shared_ptr<std::atomic<bool>> cancelFlag,
                                       const QString &workerProgram)
{
    std::unique_ptr<PreviewRenderer> renderer(new PreviewRenderer());
    // With no flag from the caller a private one is made, so the thread can read cancelFlag
    // without a null test.
    renderer->cancelFlag = cancelFlag ? std::move(cancelFlag)
                                      : std::make_shared<std::atomic<bool>>(false);
    PreviewRenderer *self = renderer.get();
    // A QThread: the worker's process and socket need the event dispatcher it brings.
    renderer->thread.reset(QThread::create([self, workerProgram] {
        self->runPreviewRendererCommands(workerProgram);
    }));
    renderer->thread->start();
    std::unique_lock<std::mutex> lock(renderer->mutex);
    // Returns once the worker is initialized or the thread has failed. This relies on
    // failRenderer() never storing an empty text for a failed start.
    renderer->wakeUp.wait(lock, [self] { return self->ready || !self->errorText.isEmpty(); });
    if (!renderer->ready) {
        // The text is copied and the lock released first, because the mutex and errorText are
        // destroyed with the renderer.
        const std::string text = renderer->errorText.toStdString();
        lock.unlock();
        // The destructor joins the thread that has already ended.
        renderer.reset();
        throw std::runtime_error(text);
    }
    return renderer;
}

PreviewRenderer::~PreviewRenderer()
{
    stopRequested.exchange(true);
    // The flag is set without the mutex, so this call can fall between the loop's test and its
    // wait; the time limit on that wait then lets the loop see the flag. The thread uses this
    // object's members, so it must end before they are destroyed.
    wakeUp.notify_all();
    if (thread)
        thread->wait();
}

void PreviewRenderer::postRendererJob(std::int32_t kind, QByteArray payload,
                                      std::int32_t programPosition,
                                      std::shared_ptr<const MillingPreviewDelta> attachment,
                                      const std::array<float, 3> &position)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!errorText.isEmpty())
            throw std::runtime_error(errorText.toStdString());
        // Only maps and deltas change what a frame shows, so only they advance the sequence that
        // frames are compared with.
        if (kind == renderer_kind::kMap || kind == renderer_kind::kDelta)
            ++jobSequence;
        RendererJob job;
        job.kind = kind;
        job.payload = std::move(payload);
        job.programPosition = programPosition;
        job.attachment = std::move(attachment);
        job.position = position;
        job.generation = generation;
        job.jobSequence = jobSequence;
        // The job takes the program that is set now; a later setPcbSurfaceProgram() does not
        // affect jobs already queued.
        job.pcbProgram = pcbProgram;
        jobs.push_back(std::move(job));
    }
    wakeUp.notify_one();
}

void PreviewRenderer::setPcbSurfaceProgram(const gcode::CNC *cnc, std::int32_t bottomSide,
                                           std::int32_t maxTextureSize)
{
    std::shared_ptr<const PcbSurfaceProgram> program;
    // Built before the lock is taken, since copying all moves can take long. As resetRenderer()
    // clears the program, it has to be set after a reset and before the jobs that need it.
    if (cnc)
        program = std::make_shared<const PcbSurfaceProgram>(
            buildPcbSurfaceProgram(*cnc, bottomSide, maxTextureSize));
    std::lock_guard<std::mutex> lock(mutex);
    pcbProgram = std::move(program);
}

void PreviewRenderer::resetRenderer(bool queueReset)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // An exchange under way cannot be recalled; the new generation makes its result count as
        // stale when it returns. The sequence runs on, so numbers are not used twice.
        ++generation;
        frameStatus = 0;
        jobs.clear();
        pendingRender.reset();
        completedRender.reset();
        pcbProgram.reset();
        pcbResults.clear();
        // Queued after the clearing, so the reset is the first job the worker gets for the new
        // generation.
        if (queueReset) {
            RendererJob job;
            job.kind = renderer_kind::kResetSession;
            job.generation = generation;
            job.jobSequence = jobSequence;
            jobs.push_back(std::move(job));
        }
    }
    wakeUp.notify_one();
}

bool PreviewRenderer::canQueueRendererJob()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Work in flight from before a reset does not count. One job queued and one of this generation
    // in flight make 2, so the caller has to wait; a delta between two chunks is back in the queue
    // and counts once.
    const std::size_t outstanding = jobs.size() + (busy && versionInFlight == generation ? 1 : 0);
    return outstanding < 2;
}

bool PreviewRenderer::hasPendingRendererWork()
{
    std::lock_guard<std::mutex> lock(mutex);
    // The sequences differ until a frame that shows the latest map or delta has been picked up.
    if (pendingRender || currentRender || framesJobSequence != jobSequence)
        return true;
    return frames && frames->hasPublishedAfter(lastFrameSequence);
}

std::int32_t PreviewRenderer::rendererFrameStatus()
{
    std::lock_guard<std::mutex> lock(mutex);
    return frameStatus;
}

bool PreviewRenderer::hasRendererError()
{
    std::lock_guard<std::mutex> lock(mutex);
    return !errorText.isEmpty();
}

void PreviewRenderer::throwIfRendererFailed()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!errorText.isEmpty())
        throw std::runtime_error(errorText.toStdString());
}

void PreviewRenderer::setDisplayPosition(std::int32_t position)
{
    std::lock_guard<std::mutex> lock(mutex);
    displayPosition = position;
}

bool PreviewRenderer::sameRender(const RendererJob &a, const std::optional<RendererJob> &b) const
{
    // The job sequence is part of the comparison, so the same view counts as a new render once
    // more data has been posted. An empty b never matches.
    return b && a.width == b->width && a.height == b->height &&
           a.interacting == b->interacting && a.view == b->view &&
           a.projection == b->projection &&
           a.inverseViewProjection == b->inverseViewProjection &&
           a.generation == b->generation && a.jobSequence == b->jobSequence;
}

bool PreviewRenderer::requestPreviewFrame(std::int32_t width, std::int32_t height,
                                          const Matrix4 &view, const Matrix4 &projection,
                                          const Matrix4 &inverseViewProjection, bool interacting,
                                          PreviewFrame &frame)
{
    if (width < 1 || height < 1)
        throw std::runtime_error(renderer_text::kInvalidFrameDimensions);
    RendererJob job;
    job.kind = renderer_kind::kRender;
    job.width = width;
    job.height = height;
    job.interacting = interacting;
    job.view = view;
    job.projection = projection;
    job.inverseViewProjection = inverseViewProjection;
    std::shared_ptr<SharedFrames> ring;
    std::int64_t seenGeneration = 0;
    std::uint64_t seenSequence = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!errorText.isEmpty())
            throw std::runtime_error(errorText.toStdString());
        job.programPosition = displayPosition;
        job.generation = generation;
        job.jobSequence = jobSequence;
        // If this picture is being rendered or is already done, an older waiting request is no
        // longer wanted either. Otherwise the new request replaces it, so fast camera moves do not
        // build up a queue.
        if (sameRender(job, currentRender) || sameRender(job, completedRender))
            pendingRender.reset();
        else
            pendingRender = std::move(job);
        // Copied under the lock, so the ring stays alive here even if the thread replaces it with
        // a larger one.
        ring = frames;
        seenGeneration = generation;
        seenSequence = lastFrameSequence;
    }
    wakeUp.notify_one();
    if (!ring)
        return false;
    std::shared_ptr<SharedFrames::ReadLease> lease =
        ring->acquireLatestFrame(std::uint64_t(seenGeneration), seenSequence);
    if (!lease)
        return false;
    const FrameMetadata &image = lease->metadata();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The lock was released while the frame was acquired: a reset may have come in between, or
        // a frame at least as new may have been taken. Either way this one is dropped and the
        // caller's frame stays untouched.
        if (std::uint64_t(generation) != image.generation || lastFrameSequence >= image.renderId)
            return false;
        frameStatus = image.programPosition;
        framesJobSequence = std::int64_t(image.jobSequence);
        lastFrameSequence = image.renderId;
        const auto result = pcbResults.find(image.renderId);
        frame.pcbSurface = result != pcbResults.end() ? result->second : nullptr;
        // Render ids only rise, so surfaces up to this id cannot be asked for again.
        pcbResults.erase(pcbResults.begin(), pcbResults.upper_bound(image.renderId));
    }
    frame.width = image.width;
    frame.height = image.height;
    frame.interacting = image.interacting != 0;
    frame.renderId = image.renderId;
    frame.view = matrixOf(image.view);
    frame.projection = matrixOf(image.projection);
    frame.inverseViewProjection = matrixOf(image.inverseViewProjection);
    // Points straight into shared memory; the lease stored below goes with it and has to be held
    // as long as the pixels are read.
    frame.pixels = static_cast<const float *>(ring->slotPixels(lease->slot()));
    frame.pixelCount = std::uint64_t(image.width) * std::uint64_t(image.height);
    frame.lease = lease;
    return true;
}

void PreviewRenderer::postPreviewMap(const CompressVolume &volume,
                                     const std::array<float, 3> &offset,
                                     std::int32_t programPosition)
{
    // A map is encoded here, on the caller's thread, whereas a delta travels as an attachment and
    // is encoded chunk by chunk on the renderer thread.
    postRendererJob(renderer_kind::kMap, encodePreviewMap(volume, offset), programPosition, nullptr,
                    {});
}

void PreviewRenderer::postPreviewDelta(std::shared_ptr<const MillingPreviewDelta> delta,
                                       const std::array<float, 3> &offset)
{
    if (!delta)
        throw std::runtime_error(renderer_text::kMissingDelta);
    // Read before the call, because delta is moved from among the arguments and their order of
    // evaluation is not fixed.
    const std::int32_t position = delta->progress.processedMoves;
    postRendererJob(renderer_kind::kDelta, {}, position, std::move(delta), offset);
}

void PreviewRenderer::failRenderer(const QString &text)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // An error during shutdown is not stored, since stopping is what was asked for. An empty
        // text gets a default, because errorText being empty means that nothing has failed.
        if (!stopRequested.load())
            errorText = text.isEmpty() ? QString::fromLatin1(renderer_text::kUnknownStartError)
                                       : text;
        jobs.clear();
        pendingRender.reset();
        currentRender.reset();
        busy = false;
    }
    wakeUp.notify_all();
}

void PreviewRenderer::replayPcbSurface(Worker &w, const RendererJob &job)
{
    // Cleared first, so an aborted or failed replay leaves no surface of an earlier position to be
    // shown with newer data.
    w.pcbSurface.reset();
    if (!job.pcbProgram) {
        w.pcbReplay.reset();
        return;
    }
    try {
        // The program and generation are noted before the constructor runs, as it can throw; the
        // next job with the same pair then ends at the null test below. The old replay is released
        // before the new map is allocated.
        if (job.pcbProgram != w.replayProgram || job.generation != w.replayGeneration) {
            w.replayProgram = job.pcbProgram;
            w.replayGeneration = job.generation;
            w.pcbReplay.reset();
            w.pcbReplay = std::make_unique<PcbSurfaceReplay>(job.pcbProgram);
        }
        if (!w.pcbReplay)
            return;
        // Takes the mutex itself, so replayPcbSurface() must be called without it. A raised
        // generation also ends the replay, since its surface would belong to the old session.
        const auto abort = [&] {
            if (stopRequested.load() || cancelFlag->load())
                return true;
            std::lock_guard<std::mutex> lock(mutex);
            return generation != job.generation;
        };
        if (w.pcbReplay->advance(job.programPosition, abort))
            w.pcbSurface = w.pcbReplay->takeSnapshot();
    } catch (const std::exception &e) {
        // Only the copper shading is lost; the same program is not tried again.
        qCWarning(lcSimulation) << "PCB surface replay failed:" << e.what();
        w.pcbReplay.reset();
    }
}

void PreviewRenderer::runPreviewRendererCommands(const QString &workerProgram)
{
    Worker w;
    w.connection.program = workerProgram;
    try {
        startPreviewWorker(w.connection, &stopRequested, cancelFlag.get());
        exchangeWorkerRequest(w.connection, qint32(WorkerCommand::Initialize),
                              encodeInitializeRequest(openClDeviceIniPath()), kExchangeTimeoutMs);
        {
            std::lock_guard<std::mutex> lock(mutex);
            ready = true;
        }
        wakeUp.notify_all();
        while (!stopRequested.load()) {
            std::unique_lock<std::mutex> lock(mutex);
            // A render is no reason to wake until the worker holds data of the same generation.
            // The time limit brings the loop round even when nothing happens, for the check that
            // the worker is still alive.
            wakeUp.wait_for(lock, kIdleWait, [&] {
                return stopRequested.load() || !jobs.empty() ||
                       (pendingRender && w.haveApplied && !w.holdRenders &&
                        pendingRender->generation == w.appliedGeneration);
            });
            if (stopRequested.load())
                break;
            // Tested again because the wait can also end by timeout or for a job. When the last
            // exchange was a render and a job is queued, the job goes first, so constant camera
            // movement cannot hold back new data.
            const bool renderNow = pendingRender && w.haveApplied && !w.holdRenders &&
                                   w.appliedGeneration == pendingRender->generation &&
                                   !(w.renderedLast && !jobs.empty());
            if (renderNow) {
                RendererJob job = std::move(*pendingRender);
                pendingRender.reset();
                // The request carries the newest sequence posted, but the frame will show what the
                // worker has. With 4 posted and 3 applied it is marked 3, so the next request for
                // the same view does not match it and is rendered anew.
                job.jobSequence = w.appliedJobSequence;
                job.programPosition = w.appliedPosition;
                job.pcbResult = w.pcbSurface;
                // Lets requestPreviewFrame() see that this picture is already on its way.
                currentRender = job;
                w.renderedLast = true;
                lock.unlock();

                const std::uint64_t pixels = std::uint64_t(job.width) * std::uint64_t(job.height);
                // The buffer is replaced only when it is too small: after 800 x 600 (480000
                // pixels) a 640 x 480 frame fits, while 1024 x 768 (786432) needs a new one. The
                // worker opens it before it is stored in frames.
                if (!w.ring || w.ring->pixelCapacity() < pixels) {
                    std::shared_ptr<SharedFrames> ring = createSharedFrameBuffer(pixels);
                    exchangeWorkerRequest(
                        w.connection, qint32(WorkerCommand::FrameBuffer),
                        encodeFrameBufferRequest({ring->name(), qint64(ring->pixelCapacity())}),
                        kExchangeTimeoutMs);
                    // The worker has it open: the name has served its purpose.
                    ring->unlinkName();
                    w.ring = ring;
                    std::lock_guard<std::mutex> relock(mutex);
                    frames = ring;
                }
                // The counter is not set back by a reset, so a higher id always means a later
                // render.
                job.renderId = ++w.renderCounter;
                {
                    // Stored before the render is sent, because the display may pick the frame up
                    // before the reply is handled here. Beyond four entries the lowest id goes
                    // first.
                    std::lock_guard<std::mutex> relock(mutex);
                    if (job.generation == generation && job.pcbResult) {
                        pcbResults[job.renderId] = job.pcbResult;
                        while (pcbResults.size() > kMostPcbResults)
                            pcbResults.erase(pcbResults.begin());
                    }
                }
                FrameMetadata request;
                request.renderId = job.renderId;
                request.generation = std::uint64_t(job.generation);
                request.jobSequence = std::uint64_t(job.jobSequence);
                request.programPosition = job.programPosition;
                request.width = job.width;
                request.height = job.height;
                request.interacting = job.interacting ? 1 : 0;
                copyMatrix(request.view, job.view);
                copyMatrix(request.projection, job.projection);
                copyMatrix(request.inverseViewProjection, job.inverseViewProjection);
                const QByteArray body =
                    exchangeWorkerRequest(w.connection, qint32(WorkerCommand::Render),
                                          encodeRenderRequest(request), kExchangeTimeoutMs);
                const RenderReply reply =
                    decodeRenderReply(body, QString::fromLatin1(kRenderReplyStage));
                // The reply must name the render just sent. Slots 0 to 2 hold a frame and -1 means
                // that none was written.
                if (std::uint64_t(reply.frameSequence) != job.renderId || reply.slot < -1 ||
                    reply.slot > 2) {
                    PacketReader reader(body, QString::fromLatin1(kRenderReplyStage));
                    raiseIpcPacketError(reader, kAckMismatch);
                }
                std::unique_lock<std::mutex> after(mutex);
                currentRender.reset();
                if (reply.slot < 0)
                    pcbResults.erase(job.renderId);
                // After a reset the result is ignored. Otherwise a delivered frame is remembered
                // as completed, and one that found no slot is put back, unless a newer request is
                // already waiting.
                if (job.generation == generation) {
                    if (reply.slot >= 0) {
                        if (sameRender(job, pendingRender))
                            pendingRender.reset();
                        completedRender = job;
                    } else if (!pendingRender) {
                        pendingRender = job;
                    }
                }
                // Without this pause the request just put back would be sent again at once; a new
                // job or a stop ends the pause early.
                if (reply.slot < 0)
                    wakeUp.wait_for(after, kSlotWait,
                                    [&] { return stopRequested.load() || !jobs.empty(); });
                continue;
            }
            if (jobs.empty()) {
                lock.unlock();
                // With no exchange running, nothing else would notice that the worker has ended.
                if (!isPreviewWorkerAlive(w.connection))
                    throw std::runtime_error(renderer_text::kCrashedWhileIdle);
                continue;
            }
            RendererJob job = std::move(jobs.front());
            jobs.pop_front();
            w.renderedLast = false;
            // Set under the same lock that takes the job off the queue, so canQueueRendererJob()
            // does not miss it in between.
            if (job.kind == renderer_kind::kMap || job.kind == renderer_kind::kDelta) {
                busy = true;
                versionInFlight = job.generation;
            }
            lock.unlock();

            bool last = true;
            // Encodes one chunk and moves deltaCursor on; last turns false while more remains.
            // Jobs without an attachment go out whole and leave it true.
            if (job.attachment)
                job.payload =
                    encodeNextDeltaChunk(*job.attachment, job.position, job.deltaCursor, last);
            exchangeWorkerRequest(w.connection, job.kind, job.payload, kExchangeTimeoutMs);
            if (job.kind == renderer_kind::kMap || job.kind == renderer_kind::kDelta) {
                w.holdRenders = job.pcbProgram && !last;
                // The replay goes to the job's final position, so it waits for the last chunk.
                if (last)
                    replayPcbSurface(w, job);
            }
            std::lock_guard<std::mutex> relock(mutex);
            busy = false;
            if (!last) {
                // The rest of the delta goes before anything queued after it, unless a reset
                // came in between: then its data is of no use.
                if (job.generation == generation) {
                    // Only the encoded bytes go; the attachment and deltaCursor stay in the job
                    // for the next chunk. The applied values are left alone until the delta is
                    // complete.
                    job.payload.clear();
                    jobs.push_front(std::move(job));
                }
                continue;
            }
            if (job.kind == renderer_kind::kResetSession) {
                // Blocks renders until the new session's first map or delta has been sent, and
                // lets go of the old program and its tiles.
                w.haveApplied = false;
                w.holdRenders = false;
                w.pcbReplay.reset();
                w.replayProgram.reset();
                w.replayGeneration = -1;
                w.pcbSurface.reset();
            } else {
                w.haveApplied = true;
                // The job's own generation is stored, not the current one: if a reset came during
                // the exchange, the two differ and new render requests go on waiting.
                w.appliedGeneration = job.generation;
                w.appliedJobSequence = job.jobSequence;
                w.appliedPosition = job.programPosition;
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcSimulation) << "Preview renderer failed:" << e.what();
        failRenderer(QString::fromUtf8(e.what()));
    } catch (...) {
        failRenderer({});
    }
    // Reached after a normal stop and after a failure alike, so the worker is stopped on either
    // path.
    stopPreviewWorker(w.connection);
    wakeUp.notify_all();
}

} // namespace stocksim
