/*
 * Encodes and decodes the bodies of the preview commands and their replies, one pair of functions
 * for each. An encoder streams the fields in a fixed order and returns the writer's buffer; its
 * decoder must read the same types in the same order, since the body carries no field tags.
 * Decoders read into fixed-width locals, check the stream and finish the body, and those for maps,
 * deltas and render requests also range-check values that later steps depend on. Value checks sit
 * on the decoding side, so an encoder will write a request that its decoder refuses. Two helpers
 * at the end find the depth range of a set of columns.
 */
#include "PreviewRequests.h"

#include "PacketCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace stocksim::worker_ipc {
namespace {

constexpr const char kInitializeStage[] = "worker.Initialize.request";
constexpr const char kMapStage[] = "worker.Map.request";
constexpr const char kDeltaStage[] = "worker.Delta.request";
constexpr const char kRenderStage[] = "worker.Render.request";
constexpr const char kRenderReplyStage[] = "worker.Render.response";
constexpr const char kFrameBufferStage[] = "worker.FrameBuffer.request";
constexpr const char kCacheStage[] = "worker.Cache.request";
constexpr const char kCacheSummaryStage[] = "worker.Cache.response";
// The largest column count either side accepts in one map.
constexpr std::int64_t kMaxMapColumns = 112480146790911900LL;
// 64 bytes for a 4 x 4 matrix of 4-byte floats.
constexpr int kMatrixBytes = 16 * sizeof(float);

bool inPreviewRange(float v, float bound)
{
    // The bound itself passes; NaN and both infinities do not.
    return std::isfinite(v) && std::abs(v) <= bound;
}

void checkColumns(const PacketReader &reader, const std::vector<PreviewDexelColumn> &columns)
{
    for (const PreviewDexelColumn &column : columns) {
        // Must precede the depth loop, which uses the count as its bound: at the capacity of 20 it
        // reaches z[39], the last element.
        if (column.count < 0 || column.count > kPreviewSegmentCapacity)
            raiseIpcPacketError(reader, reason::kInvalidSegmentCount);
        // Only used pairs are looked at. A count of 3 checks z[0] to z[5] and ignores whatever the
        // rest holds.
        for (int k = 0; k < 2 * column.count; ++k)
            if (!inPreviewRange(column.z[k], kMaxPreviewCoordinate))
                raiseIpcPacketError(reader, reason::kInvalidDexelDepth);
    }
}

void writeOffset(PacketWriter &writer, const std::array<float, 3> &offset)
{
    // No status check here; the encoders call checkStatus once all their fields are written.
    writer.stream << offset[0] << offset[1] << offset[2];
}

void readOffset(PacketReader &reader, std::array<float, 3> &offset)
{
    reader.stream >> offset[0] >> offset[1] >> offset[2];
    // Leaves a failed read to the caller, which reports it as a stream error. Going on would judge
    // values that never arrived.
    if (reader.stream.status() != QDataStream::Ok)
        return;
    for (float v : offset)
        if (!inPreviewRange(v, kMaxPreviewCoordinate))
            raiseIpcPacketError(reader, reason::kInvalidOffset);
}

QString stageOr(const QString &stage, const char *fallback)
{
    // Lets a caller put its own stage into the error texts; with an empty one the decoder names
    // its request or reply.
    return stage.isEmpty() ? QString::fromLatin1(fallback) : stage;
}

} // namespace

QByteArray encodeInitializeRequest(const QString &settingsPath)
{
    PacketWriter writer(QString::fromLatin1(kInitializeStage));
    writer.stream << settingsPath;
    writer.checkStatus();
    return writer.buffer;
}

QString decodeInitializeRequest(const QByteArray &body, const QString &stage)
{
    PacketReader reader(body, stageOr(stage, kInitializeStage));
    QString path;
    reader.stream >> path;
    reader.finish();
    return path;
}

QByteArray encodeMapRequest(const MapRequest &request)
{
    PacketWriter writer(QString::fromLatin1(kMapStage));
    const PreviewDexelMap &map = request.map;
    // The sides travel as 64-bit integers, and decodeMapRequest reads them back as such before any
    // column.
    writer.stream << qint64(map.width) << qint64(map.height) << map.cellSize << map.minX << map.minY
                  << map.maxX << map.maxY;
    // Nothing here compares the number of columns with width x height; the decoder refuses a
    // mismatch.
    writer.writeRecordVector(map.columns);
    writeOffset(writer, request.offset);
    writer.checkStatus();
    return writer.buffer;
}

MapRequest decodeMapRequest(const QByteArray &body, const QString &stage)
{
    PacketReader reader(body, stageOr(stage, kMapStage));
    MapRequest request;
    PreviewDexelMap &map = request.map;
    qint64 width = 0;
    qint64 height = 0;
    reader.stream >> width >> height >> map.cellSize >> map.minX >> map.minY >> map.maxX >>
        map.maxY;
    // Checked before the values are judged: a failed read leaves zeros, which would otherwise be
    // reported as bad dimensions instead of a truncated body.
    if (reader.stream.status() != QDataStream::Ok)
        raiseIpcPacketError(reader, reason::kStreamError);
    // The order matters: height is known to be positive before it divides. The division also
    // bounds width x height by kMaxMapColumns, so the product formed further down cannot overflow.
    if (width <= 0 || height <= 0 || width > kMaxMapColumns / height)
        raiseIpcPacketError(reader, reason::kInvalidMapDimensions);
    // A ray march over bounds near the float range stops advancing.
    const auto finite = [](float v) { return inPreviewRange(v, kMaxPreviewCoordinate); };
    // The cell size test is written as a negated comparison, so zero, negative values and NaN all
    // fail it. Equal minimum and maximum bounds are accepted; only inverted ones are refused.
    if (!finite(map.cellSize) || !(map.cellSize >= kMinPreviewCellSize) || !finite(map.minX) ||
        !finite(map.minY) || !finite(map.maxX) || !finite(map.maxY) || map.minX > map.maxX ||
        map.minY > map.maxY)
        raiseIpcPacketError(reader, reason::kInvalidMapGeometry);
    map.width = width;
    map.height = height;
    map.columns = reader.readRecordVector<PreviewDexelColumn>();
    // Consumers index columns as y x width + x, so the count has to match exactly. A 3 x 2 map
    // needs 6 columns; 5 or 7 are refused even though the block itself was read without error.
    if (std::uint64_t(map.columns.size()) != std::uint64_t(width) * std::uint64_t(height))
        raiseIpcPacketError(reader, reason::kMapColumnCount);
    checkColumns(reader, map.columns);
    readOffset(reader, request.offset);
    // Also catches an offset cut short, which readOffset passes over silently.
    reader.finish();
    return request;
}

QByteArray encodeDeltaRequest(const DeltaRequest &request)
{
    PacketWriter writer(QString::fromLatin1(kDeltaStage));
    writer.stream << qint32(request.width) << qint32(request.height);
    // Unlike in a map body, the offset comes before the record blocks here. Moving it means
    // changing decodeDeltaRequest too.
    writeOffset(writer, request.offset);
    // Each block carries its own count, so two spans take 8 + 2 x 24 = 56 bytes and the columns
    // start right after them.
    writer.writeRecordVector(request.spans);
    writer.writeRecordVector(request.columns);
    writer.checkStatus();
    return writer.buffer;
}

DeltaRequest decodeDeltaRequest(const QByteArray &body, const QString &stage)
{
    PacketReader reader(body, stageOr(stage, kDeltaStage));
    DeltaRequest request;
    qint32 width = 0;
    qint32 height = 0;
    reader.stream >> width >> height;
    readOffset(reader, request.offset);
    // Covers the sides and the offset together, as readOffset returns without raising when the
    // stream has failed.
    if (reader.stream.status() != QDataStream::Ok)
        raiseIpcPacketError(reader, reason::kStreamError);
    request.width = width;
    request.height = height;
    // Rows, x ranges and firstColumn are taken as they come; only the columns' counts and depths
    // are checked below.
    request.spans = reader.readRecordVector<PreviewDeltaSpan>();
    request.columns = reader.readRecordVector<PreviewDexelColumn>();
    checkColumns(reader, request.columns);
    reader.finish();
    return request;
}

QByteArray encodeRenderRequest(const FrameMetadata &p)
{
    PacketWriter writer(QString::fromLatin1(kRenderStage));
    // Three 8-byte and four 4-byte integers make 40 bytes, and the three matrices add 192, which
    // gives the 232 of kRenderRequestBytes.
    writer.stream << qint64(p.renderId) << qint64(p.generation) << qint64(p.jobSequence)
                  << qint32(p.programPosition) << qint32(p.width) << qint32(p.height)
                  << qint32(p.interacting);
    // The matrices go as raw floats without a count, because their size is fixed on both sides.
    writer.writeRawBlock(p.view, kMatrixBytes);
    writer.writeRawBlock(p.projection, kMatrixBytes);
    writer.writeRawBlock(p.inverseViewProjection, kMatrixBytes);
    writer.checkStatus();
    return writer.buffer;
}

FrameMetadata decodeRenderRequest(const QByteArray &body, const QString &stage)
{
    PacketReader reader(body, stageOr(stage, kRenderStage));
    FrameMetadata p;
    qint64 sequence = 0;
    qint64 generation = 0;
    qint64 clientValue = 0;
    qint32 clientCode = 0;
    qint32 width = 0;
    qint32 height = 0;
    qint32 fast = 0;
    // Position alone ties these locals to fields: clientValue ends up as jobSequence and
    // clientCode as programPosition, in the order encodeRenderRequest wrote them.
    reader.stream >> sequence >> generation >> clientValue >> clientCode >> width >> height >> fast;
    if (reader.stream.status() != QDataStream::Ok)
        raiseIpcPacketError(reader, reason::kStreamError);
    p.renderId = std::uint64_t(sequence);
    p.generation = std::uint64_t(generation);
    p.jobSequence = std::uint64_t(clientValue);
    p.programPosition = clientCode;
    p.width = width;
    p.height = height;
    // A negative flag turns into a large unsigned value, -1 into 4294967295, which
    // FrameMetadata::pixelCount refuses because it accepts only 0 and 1.
    p.interacting = std::uint32_t(fast);
    // The order of view, projection and inverse must match the writer's. All three have the same
    // size, so a swap would go unnoticed by the framing checks.
    for (float *matrix : {p.view, p.projection, p.inverseViewProjection})
        if (reader.stream.readRawData(reinterpret_cast<char *>(matrix), kMatrixBytes) !=
            kMatrixBytes)
            raiseIpcPacketError(reader, reason::kStreamError);
    // Framing is settled before the entries are judged, so a body of the wrong length is reported
    // as such and not as a bad matrix.
    reader.finish();
    // NaN or huge matrices give rays that never leave the march loop.
    for (const float *matrix : {p.view, p.projection, p.inverseViewProjection})
        for (int k = 0; k < kMatrixBytes / int(sizeof(float)); ++k)
            if (!inPreviewRange(matrix[k], kMaxPreviewMatrixEntry))
                raiseIpcPacketError(reader, reason::kInvalidRenderMatrix);
    return p;
}

QByteArray encodeRenderReply(const RenderReply &reply)
{
    PacketWriter writer(QString::fromLatin1(kRenderReplyStage));
    // 4 + 8 + 8 = 20 bytes, with the slot first.
    writer.stream << qint32(reply.slot) << qint64(reply.frameSequence)
                  << qint64(reply.renderMicroseconds);
    writer.checkStatus();
    return writer.buffer;
}

RenderReply decodeRenderReply(const QByteArray &body, const QString &stage)
{
    PacketReader reader(body, stageOr(stage, kRenderReplyStage));
    RenderReply reply;
    qint32 slot = 0;
    qint64 sequence = 0;
    qint64 micros = 0;
    reader.stream >> slot >> sequence >> micros;
    // Runs before the fields are copied, so a short or overlong body throws and no half-filled
    // reply is returned.
    reader.finish();
    reply.slot = slot;
    reply.frameSequence = sequence;
    reply.renderMicroseconds = micros;
    return reply;
}

QByteArray encodeFrameBufferRequest(const FrameBufferRequest &request)
{
    PacketWriter writer(QString::fromLatin1(kFrameBufferStage));
    writer.stream << request.name << qint64(request.pixelCapacity);
    writer.checkStatus();
    return writer.buffer;
}

FrameBufferRequest decodeFrameBufferRequest(const QByteArray &body, const QString &stage)
{
    PacketReader reader(body, stageOr(stage, kFrameBufferStage));
    FrameBufferRequest request;
    qint64 capacity = 0;
    reader.stream >> request.name >> capacity;
    // One call covers both a truncated name or capacity and bytes left after them.
    reader.finish();
    request.pixelCapacity = capacity;
    return request;
}

QByteArray encodeCacheRequest(const CacheRequest &r)
{
    PacketWriter writer(QString::fromLatin1(kCacheStage));
    writer.stream << qint32(r.toolNumber) << r.partName << r.partValue;
    // The three arrays have separate counts, so their lengths need not be equal for the body to be
    // decoded.
    writer.writeRecordVector(r.xs);
    writer.writeRecordVector(r.ys);
    writer.writeRecordVector(r.angles);
    writer.stream << qint32(r.radialSegments) << r.cellSize << r.axisConvention;
    writer.checkStatus();
    return writer.buffer;
}

CacheRequest decodeCacheRequest(const QByteArray &body, const QString &stage)
{
    PacketReader reader(body, stageOr(stage, kCacheStage));
    CacheRequest r;
    qint32 tool = 0;
    reader.stream >> tool >> r.partName >> r.partValue;
    // Stops a broken header here, before the first array's count is read.
    if (reader.stream.status() != QDataStream::Ok)
        raiseIpcPacketError(reader, reason::kStreamError);
    r.toolNumber = tool;
    r.xs = reader.readRecordVector<float>();
    r.ys = reader.readRecordVector<float>();
    r.angles = reader.readRecordVector<float>();
    qint32 segments = 0;
    // These scalars follow the arrays, so they can be read only once all three blocks have been
    // consumed in full.
    reader.stream >> segments >> r.cellSize >> r.axisConvention;
    reader.finish();
    r.radialSegments = segments;
    return r;
}

QByteArray encodeCacheSummary(const CacheSummary &s)
{
    PacketWriter writer(QString::fromLatin1(kCacheSummaryStage));
    // Fifteen values would be hard to tell apart after a swap, as many share a type: keep this
    // order and the one in decodeCacheSummary identical.
    writer.stream << qint32(s.maps) << qint64(s.columns) << s.status << s.totalMs << s.kernelMs
                  << s.preparationMs << s.readbackMs << s.conversionMs << s.sendMs
                  << qint64(s.bytesRead) << qint64(s.bytesSent) << qint32(s.analyticMaps)
                  << s.deviceName;
    writer.checkStatus();
    return writer.buffer;
}

CacheSummary decodeCacheSummary(const QByteArray &body, const QString &stage)
{
    PacketReader reader(body, stageOr(stage, kCacheSummaryStage));
    CacheSummary s;
    qint32 maps = 0;
    qint64 columns = 0;
    qint64 read = 0;
    qint64 sent = 0;
    qint32 analytic = 0;
    reader.stream >> maps >> columns >> s.status >> s.totalMs >> s.kernelMs >> s.preparationMs >>
        s.readbackMs >> s.conversionMs >> s.sendMs >> read >> sent >> analytic >> s.deviceName;
    // Both strings have variable length, so the body has no fixed size to compare with; finish is
    // what detects a cut or an excess.
    reader.finish();
    s.maps = maps;
    s.columns = columns;
    s.bytesRead = read;
    s.bytesSent = sent;
    s.analyticMaps = analytic;
    return s;
}

float dexelMapMinEntry(const std::vector<PreviewDexelColumn> &columns)
{
    // Starting at infinity lets the first used segment win whatever its depth, including negative
    // ones.
    float lowest = std::numeric_limits<float>::infinity();
    for (const PreviewDexelColumn &c : columns)
        for (int k = 0; k < std::min(c.count, kPreviewSegmentCapacity); ++k)
            lowest = std::min(lowest, c.z[2 * k]);
    // Still infinite means that no segment was used. Segments (1, 2) and (5, 8) give 1 here and 8
    // from dexelMapMaxExit.
    return std::isinf(lowest) ? 0.0f : lowest;
}

float dexelMapMaxExit(const std::vector<PreviewDexelColumn> &columns)
{
    // Mirrors dexelMapMinEntry: starting at negative infinity keeps a map lying wholly below zero
    // from reporting 0 as its highest exit.
    float highest = -std::numeric_limits<float>::infinity();
    for (const PreviewDexelColumn &c : columns)
        for (int k = 0; k < std::min(c.count, kPreviewSegmentCapacity); ++k)
            highest = std::max(highest, c.z[2 * k + 1]);
    return std::isinf(highest) ? 0.0f : highest;
}

} // namespace stocksim::worker_ipc
