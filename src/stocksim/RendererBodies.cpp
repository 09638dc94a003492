/*
 * Turns the stock into packets for the preview renderer: the map body carries the whole grid at
 * once, while the delta body is cut into pieces by repeated calls that share one cursor. The
 * caller starts with a fresh cursor, passes the same delta each time and stops when last comes
 * back true. Each run is checked against the grid before its columns are copied, so a malformed
 * delta throws instead of reading out of range.
 */
#include "RendererBodies.h"

#include "worker_ipc/PacketCodec.h"
#include "worker_ipc/WorkerProtocol.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace stocksim {

namespace {

using worker_ipc::kMaxCacheBatchBytes;
using worker_ipc::PacketWriter;

constexpr char kInvalidSpan[] = "Invalid preview delta span";
constexpr char kChunkTooLarge[] = "Preview delta chunk exceeded transport capacity";

} // namespace

QByteArray encodePreviewMap(const CompressVolume &volume, const std::array<float, 3> &offset)
{
    PacketWriter writer(QStringLiteral("renderer.map"));
    writer.stream << qint64(volume.countX) << qint64(volume.countY) << volume.cellSize
                  << volume.minX << volume.minY << volume.maxX << volume.maxY;
    writer.checkStatus();
    writer.writeRecordVector(volume.columns);
    writer.stream << offset[0] << offset[1] << offset[2];
    writer.checkStatus();
    return writer.buffer;
}

QByteArray encodeNextDeltaChunk(const MillingPreviewDelta &delta,
                                const std::array<float, 3> &offset, DeltaCursor &cursor, bool &last)
{
    std::vector<PreviewRun> runs;
    std::vector<DexelColumn> columns;
    columns.reserve(std::min<std::size_t>(kDeltaChunkColumns, delta.columns.size()));
    const std::uint64_t available = delta.columns.size();
    while (cursor.runIndex < delta.runs.size() && columns.size() < kDeltaChunkColumns) {
        const PreviewRun &r = delta.runs[std::size_t(cursor.runIndex)];
        // Checked before any iterator is formed. The column test subtracts from available instead
        // of adding to firstColumn, so a huge firstColumn cannot wrap round and pass.
        if (delta.countX <= 0 || delta.countY <= 0 || r.row < 0 || r.row >= delta.countY ||
            r.columnBegin < 0 || r.columnBegin >= r.columnEnd || r.columnEnd > delta.countX ||
            r.firstColumn > available ||
            available - r.firstColumn < std::uint64_t(r.columnEnd - r.columnBegin))
            throw std::runtime_error(kInvalidSpan);
        const std::uint64_t length = std::uint64_t(r.columnEnd - r.columnBegin);
        // A run longer than the room left is split: with 30,000 columns the first chunk takes
        // 22,288 and leaves runOffset there, and the next takes the remaining 7,712.
        const std::uint64_t n =
            std::min(length - cursor.runOffset, kDeltaChunkColumns - columns.size());
        PreviewRun piece;
        piece.row = r.row;
        piece.columnBegin = r.columnBegin + std::int32_t(cursor.runOffset);
        piece.columnEnd = piece.columnBegin + std::int32_t(n);
        // Counts from this chunk's own columns, not the delta's, so it must be read before the
        // insert below.
        piece.firstColumn = columns.size();
        runs.push_back(piece);
        const auto from = delta.columns.begin() + std::ptrdiff_t(r.firstColumn + cursor.runOffset);
        columns.insert(columns.end(), from, from + std::ptrdiff_t(n));
        cursor.runOffset += n;
        if (cursor.runOffset == length) {
            ++cursor.runIndex;
            cursor.runOffset = 0;
        }
    }
    PacketWriter writer(QStringLiteral("renderer.delta_chunk"));
    writer.stream << qint32(delta.countX) << qint32(delta.countY) << offset[0] << offset[1]
                  << offset[2];
    writer.writeRecordVector(runs);
    writer.writeRecordVector(columns);
    writer.checkStatus();
    if (std::uint64_t(writer.buffer.size()) > kMaxCacheBatchBytes)
        throw std::length_error(kChunkTooLarge);
    last = cursor.runIndex >= delta.runs.size();
    return writer.buffer;
}

} // namespace stocksim
