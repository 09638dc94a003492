/*
 * Computes the collision maps of a tool part, one angle after another, and streams them to the
 * caller in batches of packets. A map becomes a begin packet, column packets and an end packet,
 * which CacheBatchWriter gathers and hands on when a size, map or time limit is reached. A failing
 * angle throws, and batches already handed over are not taken back. After the last map the
 * remainder is flushed and the encoded summary is returned.
 */
#include "internal/CacheCommand.h"

#include "internal/CollisionCache.h"

#include <stocksim/worker_ipc/PacketCodec.h>
#include <stocksim/worker_ipc/PreviewRequests.h>

#include <QElapsedTimer>
#include <QLocale>

#include <chrono>
#include <stdexcept>

namespace {

using namespace stocksim::worker_ipc;

// Caps the packed column bytes in one column packet; the packet's own header fields come on top.
constexpr int kPackedBytes = 4194240;
constexpr int kMapsPerBatch = 15;
constexpr int kBatchMs = 100;
constexpr const char kRecordTooLarge[] = "Cache record exceeds batch capacity";
constexpr const char kBadSegmentCount[] = "Cannot send invalid cache segment count";
constexpr const char kAngleFailed[] = "cache angle failed map=%1 angle=%2: %3";

// Keeps a reference to the callback, so the callback must outlive the writer. Destruction sends
// nothing: a pending remainder goes out only through flush.
class CacheBatchWriter
{
public:
    explicit CacheBatchWriter(const std::function<void(const QByteArray &)> &send) : m_send(send)
    {
        m_clock.start();
    }

    void append(const QByteArray &record, bool endsMap)
    {
        if (std::uint64_t(record.size()) > kMaxCacheBatchBytes)
            throw std::runtime_error(kRecordTooLarge);
        // Records are not split, so the batch is sent first when this one would push it over the
        // limit.
        if (std::uint64_t(m_pending.size()) + std::uint64_t(record.size()) > kMaxCacheBatchBytes)
            flush();
        m_pending.append(record);
        if (endsMap)
            ++m_endedMaps;
        // The clock runs from construction or the last send, also while maps are computed. If an
        // angle took 120 ms, the next record, its begin packet, is sent at once.
        if (m_endedMaps > kMapsPerBatch || m_clock.elapsed() >= kBatchMs)
            flush();
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        m_send(m_pending);
        m_bytesSent += m_pending.size();
        m_pending.clear();
        m_endedMaps = 0;
        m_clock.restart();
    }

    std::int64_t bytesSent() const { return m_bytesSent; }

private:
    const std::function<void(const QByteArray &)> &m_send;
    QByteArray m_pending;
    QElapsedTimer m_clock;
    int m_endedMaps = 0;
    std::int64_t m_bytesSent = 0;
};

void sendCacheMap(CacheBatchWriter &batch, std::int32_t index, float angle,
                  const collision_cache::CacheMapRecord &map, QByteArray &scratch)
{
    const qint64 count = qint64(map.columns.size());
    {
        PacketWriter w(QStringLiteral("cache.map_begin"));
        w.stream << qint8(1) << qint32(index) << angle << qint64(map.width) << qint64(map.height)
                 << map.cellSize << map.minX << map.minY << map.maxX << map.maxY << count;
        w.checkStatus();
        batch.append(w.buffer, false);
    }
    qint64 next = 0;
    while (next < count || count == 0) {
        scratch.resize(0);
        const qint64 first = next;
        while (next < count) {
            const PreviewDexelColumn &c = map.columns[std::size_t(next)];
            if (c.count < 0 || c.count > kPreviewSegmentCapacity)
                throw std::runtime_error(kBadSegmentCount);
            // One count byte plus two 4-byte floats for each segment: 3 segments take 25 bytes.
            const int bytes = 1 + 8 * c.count;
            if (scratch.size() + bytes > kPackedBytes)
                break;
            scratch.append(char(c.count));
            scratch.append(reinterpret_cast<const char *>(c.z), 8 * c.count);
            ++next;
        }
        // Nothing was packed, as for a map without columns, which goes out as begin and end
        // packets alone.
        if (next == first)
            break;
        PacketWriter w(QStringLiteral("cache.map_columns"));
        w.stream << qint8(2) << qint32(index) << qint64(first) << qint32(next - first)
                 << qint32(scratch.size());
        w.writeRawBlock(scratch.constData(), std::uint64_t(scratch.size()));
        batch.append(w.buffer, false);
    }
    PacketWriter w(QStringLiteral("cache.map_end"));
    w.stream << qint8(3) << qint32(index) << count;
    w.checkStatus();
    batch.append(w.buffer, true);
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

QByteArray runCacheCommand(const CacheRequest &request,
                           const std::function<void(const QByteArray &)> &sendBatch)
{
    const auto start = std::chrono::steady_clock::now();
    // Must be a named local that lives through the loop: the part name it sets for this thread
    // decides between the analytic and the mesh route.
    const collision_cache::PartContext part(
        request.toolNumber, request.partName.toLatin1().toStdString(), request.partValue);
    CacheBatchWriter batch(sendBatch);
    QByteArray scratch;
    scratch.reserve(kPackedBytes);
    CacheSummary summary;
    summary.maps = std::int32_t(request.angles.size());
    for (std::size_t i = 0; i < request.angles.size(); ++i) {
        std::vector<collision_cache::CacheMapRecord> maps;
        collision_cache::CollisionCacheStats stats;
        // Asks for one angle per call, so a map is sent before the next is computed and one map at
        // a time is held in memory.
        const bool ok = collision_cache::computeCollisionCacheOpenCl(
            request.xs, request.ys, request.radialSegments, request.cellSize, {request.angles[i]},
            maps, stats, request.axisConvention);
        // The last two texts go in with a single arg call, so a percent sign in the status is not
        // taken for a placeholder.
        if (!ok || maps.size() != 1)
            throw std::runtime_error(QString::fromLatin1(kAngleFailed)
                                         .arg(qulonglong(i))
                                         .arg(QString::number(double(request.angles[i]), 'g',
                                                              QLocale::FloatingPointShortest),
                                              QString::fromStdString(stats.status))
                                         .toStdString());
        summary.kernelMs += stats.kernelMs;
        summary.preparationMs += stats.preparationMs;
        summary.readbackMs += stats.readbackMs;
        summary.conversionMs += stats.conversionMs;
        summary.bytesRead += stats.bytesRead;
        summary.analyticMaps += stats.analyticMaps;
        summary.deviceName = QString::fromStdString(stats.deviceName);
        const auto sendStart = std::chrono::steady_clock::now();
        sendCacheMap(batch, std::int32_t(i), request.angles[i], maps.front(), scratch);
        summary.sendMs += msSince(sendStart);
        summary.columns += qint64(maps.front().columns.size());
    }
    // Sends what is still pending; the total time and the byte count are read afterwards so that
    // they include it.
    const auto flushStart = std::chrono::steady_clock::now();
    batch.flush();
    summary.sendMs += msSince(flushStart);
    summary.status = QStringLiteral("ok");
    summary.totalMs = msSince(start);
    summary.bytesSent = batch.bytesSent();
    return encodeCacheSummary(summary);
}
