/*
 * Builds tool maps by asking a preview worker process for them, and on the CPU when that fails and
 * the fallback is on. buildMaps calls requestToolCollisionCache, which encodes the request, hands
 * the exchange to the calling thread's ThreadWorker and feeds each arriving batch to a
 * CacheMapDecoder. The decoder keeps state between batches, so they must be decoded in order, and
 * its finish must follow the last one before the maps are taken. A standard exception on that path
 * drops the thread's worker, and the next request starts a new one.
 */
#include "WorkerToolMapSource.h"

#include "internal/Log.h"
#include "internal/Messages.h"

#include "worker_ipc/PacketCodec.h"
#include "worker_ipc/WorkerConnection.h"
#include "worker_ipc/WorkerProtocol.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace stocksim {

namespace {

using worker_ipc::PacketReader;
using worker_ipc::PacketWriter;
using worker_ipc::raiseIpcPacketError;

constexpr int kCacheTimeoutMs = 120000;
// Bytes of a packed column: its count and up to 20 pairs.
constexpr std::uint64_t kMostPackedColumnBytes = 1 + 8 * DexelColumn::kMaxSegments;

void writeFloatVector(PacketWriter &writer, const std::vector<float> &values)
{
    // The 8 extra bytes hold the qint64 count written first: three floats need 12 + 8 = 20 bytes.
    // An empty vector still sends its count of 0.
    const std::uint64_t bytes = std::uint64_t(values.size()) * sizeof(float);
    writer.ensureCapacity(bytes + 8);
    writer.stream << qint64(values.size());
    writer.writeRawBlock(values.data(), bytes);
}

// QDataStream does not throw on a short read; it sets a status that sticks. One check after a run
// of reads therefore covers them all, but it must come before the values are used.
void checkRead(const PacketReader &reader)
{
    if (reader.stream.status() != QDataStream::Ok)
        raiseIpcPacketError(reader, "stream_error");
}

// Qt's process and socket classes serve only a thread with an event dispatcher, which a
// std::thread (the simulation's, a job's) has not: such a caller's worker lives on a QThread of
// its own, and each request runs there while the caller waits. The work is handed over under
// a mutex of ours rather than through a blocking queued call, so the hand-over is one that
// every checker of the program's threads can see.
class IpcThread
{
public:
    IpcThread()
    {
        // Events posted to m_context are delivered on the thread it belongs to, so this move is
        // what makes the handed work run on m_thread.
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~IpcThread()
    {
        // The thread must have ended before the members are destroyed: m_context could otherwise
        // still be handling an event, and Qt aborts when a running QThread is destroyed.
        m_thread.quit();
        m_thread.wait();
    }
    // The last work, at the caller thread's end; the thread ends after it.
    void finish(const std::function<void()> &work)
    {
        // This is called from ~ThreadWorker, where an escaping exception would terminate the
        // program, so a failure of the last work is swallowed.
        try {
            run(work);
        } catch (...) {
        }
        m_thread.quit();
        m_thread.wait();
    }
    IpcThread(const IpcThread &) = delete;
    IpcThread &operator=(const IpcThread &) = delete;

    // Hands over one piece of work and blocks until it is done, then rethrows here whatever it
    // threw there. There is a single slot, so calls must not overlap, and the work must not call
    // run on the same object: the IPC thread would wait for itself.
    void run(const std::function<void()> &work)
    {
        {
            const std::lock_guard<std::mutex> lock(m_context.mutex);
            // Only a pointer is stored. The caller's function outlives its use because this method
            // does not return before done is set.
            m_context.work = &work;
            m_context.error = nullptr;
            m_context.done = false;
        }
        // Qt takes ownership of the posted event and deletes it, hence the plain new. If the
        // thread's event loop has not started yet, the event waits in the queue until it does.
        QCoreApplication::postEvent(&m_context, new QEvent(runEvent()));
        std::exception_ptr error;
        {
            std::unique_lock<std::mutex> lock(m_context.mutex);
            // The predicate covers work that finished before the wait began as well as spurious
            // wake-ups.
            m_context.finished.wait(lock, [this] { return m_context.done; });
            m_context.work = nullptr;
            error = m_context.error;
        }
        if (error)
            std::rethrow_exception(error);
    }

private:
    static QEvent::Type runEvent()
    {
        // The number is registered once, on first use. The poster and the receiver both come
        // through here and so agree on it.
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    // Runs the handed work when its event arrives on the IPC thread.
    struct Context : QObject
    {
        bool event(QEvent *e) override
        {
            if (e->type() != runEvent())
                return QObject::event(e);
            const std::function<void()> *job = nullptr;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                job = work;
            }
            std::exception_ptr caught;
            // Qt does not support exceptions passing through its event loop, so they are caught
            // here and carried to the waiting caller by run.
            try {
                if (job)
                    (*job)();
            } catch (...) {
                caught = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                error = caught;
                done = true;
            }
            // The caller may already have seen done and returned when this runs. The condition
            // variable still exists, because ~IpcThread waits for the thread to end before
            // m_context is destroyed.
            finished.notify_all();
            return true;
        }

        std::mutex mutex;
        std::condition_variable finished;
        const std::function<void()> *work = nullptr;
        std::exception_ptr error;
        bool done = false;
    };

    QThread m_thread;
    Context m_context;
};

// This thread's worker, kept from its first request until a request fails or the thread ends.
struct ThreadWorker
{
    // Null where the calling thread can own the worker itself.
    std::unique_ptr<IpcThread> ipc;
    std::unique_ptr<worker_ipc::WorkerConnection> connection;

    void run(const std::function<void()> &work)
    {
        // The test is made on the calling thread. Once an IpcThread exists, all later work goes
        // through it, which keeps the connection on the thread that created it.
        if (!ipc && !QAbstractEventDispatcher::instance())
            ipc = std::make_unique<IpcThread>();
        if (ipc)
            ipc->run(work);
        else
            work();
    }
    // The worker goes on the thread that started it.
    void drop()
    {
        // Without this return, a thread that never had a worker could start an IpcThread just to
        // stop nothing.
        if (!connection)
            return;
        try {
            run([this] {
                worker_ipc::stopPreviewWorker(*connection);
                connection.reset();
            });
        } catch (...) {
        }
        connection.reset();
    }
    ~ThreadWorker()
    {
        if (!ipc) {
            drop();
            return;
        }
        // Stopping the worker and resetting the connection are handed over together, so both
        // happen on the IPC thread before finish ends it.
        ipc->finish([this] {
            if (connection)
                worker_ipc::stopPreviewWorker(*connection);
            connection.reset();
        });
        ipc.reset();
    }
};
// Each calling thread has its own instance, shared by the WorkerToolMapSource objects used on it,
// so no lock guards it. Inside handed work this name would mean the IPC thread's own instance, so
// such work has to use a reference taken beforehand.
thread_local ThreadWorker tlsWorker;

void dropWorker()
{
    tlsWorker.drop();
}

} // namespace

// The field order is part of the protocol. Each of the three vectors carries its own count, so
// their lengths are not compared here.
QByteArray encodeCacheRequest(const ToolMapRequest &request)
{
    PacketWriter writer(QStringLiteral("cache.request"));
    writer.stream << qint32(request.toolNumber)
                  << QString::fromLatin1(request.part.data(), int(request.part.size()))
                  << request.height;
    writeFloatVector(writer, request.xs);
    writeFloatVector(writer, request.ys);
    writeFloatVector(writer, request.angles);
    writer.stream << qint32(request.radialSegments) << request.cellSize << false;
    writer.checkStatus();
    return writer.buffer;
}

CacheMapDecoder::CacheMapDecoder(const ToolMapRequest &request) : m_angles(request.angles)
{
    // The revolved profile fits in a ball of its largest radius plus its length about the
    // tip, at any angle; the worker's grid adds a cell or two of margin.
    float radius = 0, length = 0;
    // Non-finite points are skipped: an infinity would make the limit below useless.
    for (float x : request.xs)
        if (std::isfinite(x))
            radius = std::max(radius, std::fabs(x));
    for (float y : request.ys)
        if (std::isfinite(y))
            length = std::max(length, std::fabs(y));
    // A cell size that is zero, negative or NaN counts as 0.1 here, which keeps the division
    // defined.
    const double cell = request.cellSize > 0 ? double(request.cellSize) : 0.1;
    // With radius 3, length 20 and cell 0.5 this gives 2 * 23 / 0.5 = 92, plus 4, so 96 cells per
    // side. An empty profile still allows 4.
    m_mostCells = std::uint64_t(std::ceil(2.0 * (double(radius) + double(length)) / cell)) + 4;
}

// A map is an opening record (1), chunks of columns (2) and a closing record (3). Its records may
// be spread over several batches, since the open map's state lives in members, but a single record
// must lie within one batch because the reader is local.
void CacheMapDecoder::decodeBatch(const QByteArray &body)
{
    // Counted before anything is checked, and compared in finish with the total the worker
    // reports.
    m_batchBytes += body.size();
    const std::int64_t batch = m_batches++;
    PacketReader reader(body, QStringLiteral("cache.batch[%1]").arg(batch));
    if (body.isEmpty())
        return;
    while (reader.remaining() > 0) {
        qint8 kind = 0;
        qint32 index = 0;
        reader.stream >> kind >> index;
        checkRead(reader);
        reader.stage = QStringLiteral("cache.batch[%1].map[%2].record[%3]")
                           .arg(batch)
                           .arg(index)
                           .arg(int(kind));
        if (kind == 1) {
            // Maps must arrive in the order of the requested angles, without gaps or repeats, and
            // one must be closed before the next opens. With two maps held, only index 2 is
            // accepted, and only if a third angle was requested.
            if (m_open || index < 0 || std::size_t(index) != m_maps.size() ||
                std::size_t(index) >= m_angles.size())
                raiseIpcPacketError(reader, "map_order_mismatch");
            float angle = 0;
            qint64 countX = 0, countY = 0, columnCount = 0;
            ToolDexelMap map;
            reader.stream >> angle >> countX >> countY >> map.cellSize >> map.minX >> map.minY >>
                map.maxX >> map.maxY >> columnCount;
            checkRead(reader);
            // The sign tests come first so that the division cannot be by zero. The division then
            // ensures that countX * countY below fits in a qint64.
            if (countX <= 0 || countY <= 0 || countX > std::numeric_limits<qint64>::max() / countY)
                raiseIpcPacketError(reader, "invalid_map_dimensions");
            // Held to what the profile can make before the columns are allocated.
            if (std::uint64_t(countX) > m_mostCells || std::uint64_t(countY) > m_mostCells)
                raiseIpcPacketError(reader, "invalid_map_dimensions");
            if (!std::isfinite(map.cellSize) || !(map.cellSize > 0) || !std::isfinite(map.minX) ||
                !std::isfinite(map.minY) || !std::isfinite(map.maxX) || !std::isfinite(map.maxY) ||
                map.minX > map.maxX || map.minY > map.maxY)
                raiseIpcPacketError(reader, "invalid_map_geometry");
            // The comparison is exact: the worker has to return the very float that was sent for
            // this index, not a rounding of it.
            if (!std::isfinite(angle) || angle != m_angles[std::size_t(index)])
                raiseIpcPacketError(reader, "cache_angle_mismatch");
            if (columnCount != countX * countY)
                raiseIpcPacketError(reader, "map_column_count_mismatch");
            map.countX = std::uint64_t(countX);
            map.countY = std::uint64_t(countY);
            map.columns.assign(std::size_t(columnCount), DexelColumn{});
            // The map is stored before its columns arrive, so while it is open its index is
            // m_maps.size() - 1. The chunk and closing records test for that.
            m_maps.push_back(std::move(map));
            m_open = true;
            m_received = 0;
            // The range starts inverted. The first depth replaces both ends, and a map without any
            // depths still has lowest above highest when it closes.
            m_lowest = std::numeric_limits<float>::max();
            m_highest = -std::numeric_limits<float>::max();
        } else if (kind == 2) {
            qint64 first = 0;
            qint32 count = 0, length = 0;
            reader.stream >> first >> count >> length;
            checkRead(reader);
            ToolDexelMap *map =
                m_open && std::size_t(index) + 1 == m_maps.size() ? &m_maps.back() : nullptr;
            // Chunks must follow each other without holes or overlap. With 60 of 100 columns
            // received, the next must start at 60 and hold 1 to 40 columns. m_received never
            // exceeds the column count, so the unsigned subtraction cannot wrap.
            if (!map || first != qint64(m_received) || count <= 0 ||
                std::uint64_t(count) > map->columns.size() - m_received)
                raiseIpcPacketError(
                    reader, QStringLiteral("chunk_offset_or_length_mismatch offset=%1 count=%2 "
                                           "expected_offset=%3")
                                .arg(first)
                                .arg(count)
                                .arg(m_received)
                                .toLatin1()
                                .constData());
            // Even an empty column takes one byte for its count, so a chunk has at least as many
            // bytes as columns.
            if (length < count ||
                std::uint64_t(length) > std::uint64_t(count) * kMostPackedColumnBytes)
                raiseIpcPacketError(reader, "invalid_packed_cache_length");
            if (reader.remaining() < std::uint64_t(length))
                raiseIpcPacketError(reader, "truncated_raw_view");
            // The position is taken before the skip. The skip moves the stream on to the next
            // record while the columns are read straight from the payload.
            const qint64 at = qint64(reader.position());
            if (reader.stream.skipRawData(length) != length)
                raiseIpcPacketError(reader, "short_raw_view");
            const char *bytes = reader.payload.constData() + at;
            const char *end = bytes + length;
            // A column is one count byte followed by 8 bytes per pair of floats. Three columns
            // with 0, 1 and 2 pairs take 1 + 9 + 17 = 27 bytes.
            for (qint32 j = 0; j < count; ++j) {
                if (bytes >= end)
                    raiseIpcPacketError(reader, "truncated_cache_column_counts");
                // Read as unsigned so that a byte of 255 is refused as too large; as a signed char
                // it would be -1 and pass the next test.
                const int n = static_cast<unsigned char>(*bytes++);
                if (n > DexelColumn::kMaxSegments)
                    raiseIpcPacketError(reader, "invalid_dexel_segment_count");
                if (end - bytes < 8 * n)
                    raiseIpcPacketError(reader, "truncated_cache_depths");
                DexelColumn &column = map->columns[std::size_t(m_received) + std::size_t(j)];
                float previousEnd = -std::numeric_limits<float>::infinity();
                for (int k = 0; k < n; ++k) {
                    float pair[2];
                    // The count bytes leave the floats at unaligned addresses, so they are copied
                    // out rather than read through a float pointer.
                    std::memcpy(pair, bytes, sizeof pair);
                    bytes += sizeof pair;
                    // Segments must have a positive length and rise along the column. Touching is
                    // allowed: (1, 2) then (2, 3) passes, (1, 2) then (1.5, 3) does not.
                    if (!std::isfinite(pair[0]) || !std::isfinite(pair[1]) ||
                        !(pair[0] < pair[1]) || pair[0] < previousEnd)
                        raiseIpcPacketError(reader, "invalid_or_unordered_cache_depths");
                    previousEnd = pair[1];
                    column.segments[std::size_t(k)] = {pair[0], pair[1]};
                    m_lowest = std::min(m_lowest, pair[0]);
                    m_highest = std::max(m_highest, pair[1]);
                }
                column.segmentCount = n;
            }
            if (bytes != end)
                raiseIpcPacketError(reader, "trailing_packed_cache_bytes");
            m_received += std::uint64_t(count);
        } else if (kind == 3) {
            qint64 total = 0;
            reader.stream >> total;
            checkRead(reader);
            if (!m_open || std::size_t(index) + 1 != m_maps.size() || total != qint64(m_received) ||
                std::uint64_t(total) != m_maps.back().columns.size())
                raiseIpcPacketError(reader, "incomplete_map");
            ToolDexelMap &map = m_maps.back();
            // A map whose columns are all empty gets the range 0 to 0, which is still marked
            // valid.
            const bool any = m_lowest <= m_highest;
            map.heightRangeValid = true;
            map.heightRangeLow = any ? m_lowest : 0.0f;
            map.heightRangeHigh = any ? m_highest : 0.0f;
            map.lowZ = map.heightRangeLow;
            map.highZ = map.heightRangeHigh;
            m_closedColumns += total;
            m_open = false;
        } else {
            raiseIpcPacketError(reader, "unknown_cache_record");
        }
    }
    reader.finish();
}

// Checks the worker's closing figures against what the batches delivered. The summary is written
// only after every check has passed, so a throw leaves it as it was; ok and fromWorker are left to
// the caller.
void CacheMapDecoder::finish(const QByteArray &reply, CacheSummary &summary)
{
    PacketReader reader(reply, QStringLiteral("cache.final_reply"));
    qint32 mapCount = 0;
    qint64 totalColumns = 0;
    QString status;
    reader.stream >> mapCount >> totalColumns >> status;
    double timings[6] = {};
    qint64 counter = 0, batchBytes = 0;
    qint32 assembly = 0;
    QString diagnostic;
    for (double &t : timings)
        reader.stream >> t;
    reader.stream >> counter >> batchBytes >> assembly >> diagnostic;
    checkRead(reader);
    for (double t : timings)
        if (!std::isfinite(t) || t < 0)
            raiseIpcPacketError(reader, "invalid_cache_timings");
    if (assembly < 0)
        raiseIpcPacketError(reader, "invalid_cache_timings");
    reader.finish();
    // A request counts as complete when no map is open, there is one map per requested angle and
    // the column totals agree.
    if (m_open || mapCount < 0 || std::size_t(mapCount) != m_maps.size() ||
        std::size_t(mapCount) != m_angles.size() || totalColumns != m_closedColumns)
        raiseIpcPacketError(reader, "incomplete_cache");
    if (assembly > mapCount || batchBytes != m_batchBytes)
        raiseIpcPacketError(reader, "invalid_cache_summary");
    std::copy(std::begin(timings), std::end(timings), summary.timings);
    summary.workerCounter = counter;
    summary.batchBytes = batchBytes;
    summary.assemblyMaps = assembly;
    summary.diagnostic = diagnostic.toStdString();
    summary.mapCount = mapCount;
    summary.message = status.toStdString();
    if (!m_maps.empty()) {
        summary.lastCountX = m_maps.back().countX;
        summary.lastCountY = m_maps.back().countY;
    }
}

WorkerToolMapSource::WorkerToolMapSource(bool fallBackToCpu) : m_fallBack(fallBackToCpu) {}

bool WorkerToolMapSource::requestToolCollisionCache(const ToolMapRequest &request,
                                                    std::vector<ToolDexelMap> &out,
                                                    CacheSummary &summary,
                                                    const std::atomic<bool> *cancel)
{
    out.clear();
    summary = {};
    try {
        const QByteArray body = encodeCacheRequest(request);
        CacheMapDecoder decoder(request);
        QByteArray reply;
        // The caller's worker, named here: the work may run on its IPC thread.
        ThreadWorker &worker = tlsWorker;
        // The lambda captures locals by reference, which works because run blocks until it has
        // finished. The batches are decoded inside it, possibly on the IPC thread, while the
        // caller leaves the decoder alone.
        worker.run([&] {
            if (!worker.connection ||
                !worker_ipc::isPreviewWorkerAlive(*worker.connection)) {
                if (worker.connection) {
                    worker_ipc::stopPreviewWorker(*worker.connection);
                    worker.connection.reset();
                }
                // Held in a local until the start succeeds, so a failed start leaves no
                // half-started connection in the thread's worker.
                auto connection = std::make_unique<worker_ipc::WorkerConnection>();
                worker_ipc::startPreviewWorker(*connection, cancel, nullptr);
                worker.connection = std::move(connection);
            }
            worker_ipc::WorkerConnection &connection = *worker.connection;
            // The connection outlives this request but the cancel flag belongs to the caller, so
            // the pointer is cleared again on both the normal and the failing path.
            connection.cancelFlagA = cancel;
            try {
                reply = worker_ipc::exchangeWorkerRequest(
                    connection, qint32(worker_ipc::WorkerCommand::Cache), body, kCacheTimeoutMs,
                    [&decoder](const QByteArray &batch) { decoder.decodeBatch(batch); });
            } catch (...) {
                connection.cancelFlagA = nullptr;
                throw;
            }
            connection.cancelFlagA = nullptr;
        });
        decoder.finish(reply, summary);
        // Taken only after finish has accepted the reply, so the caller never receives a partial
        // set of maps.
        out = std::move(decoder.maps());
        summary.ok = true;
        summary.fromWorker = true;
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcStocksim).noquote()
            << "tool maps from the preview worker failed, dropping it:" << e.what();
        dropWorker();
        out.clear();
        summary.message = e.what();
        return false;
    }
}

bool WorkerToolMapSource::buildMaps(const ToolMapRequest &request, std::vector<ToolDexelMap> &out,
                                    const std::atomic<bool> *cancel)
{
    CacheSummary summary;
    if (requestToolCollisionCache(request, out, summary, cancel)) {
        ++m_workerRequests;
        return true;
    }
    // A cancelled request is neither recorded as a failure nor repeated on the CPU.
    if (cancel && cancel->load())
        return false;
    {
        const std::lock_guard<std::mutex> lock(m_failureMutex);
        m_lastFailure = summary.message;
    }
    if (!m_fallBack)
        throw std::runtime_error(messages::kCacheWorkerFailed + summary.message);
    // Counted before the maps are built, so a CPU build that fails or is cancelled is included.
    ++m_cpuRequests;
    CpuToolMapSource cpu;
    return cpu.buildMaps(request, out, cancel);
}

void WorkerToolMapSource::stopThreadWorker()
{
    dropWorker();
}

std::string WorkerToolMapSource::lastFailure() const
{
    // The text is copied under the lock, since buildMaps may be replacing it on another thread.
    const std::lock_guard<std::mutex> lock(m_failureMutex);
    return m_lastFailure;
}

} // namespace stocksim
