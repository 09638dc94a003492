#pragma once

#include "SharedFrames.h"
#include "WorkerProtocol.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The preview commands' bodies: the dexel stock, its deltas, the render request and the frame
// ring's name, written by the program and read by the worker. Every decoder reads the whole
// body or fails with the packet error of PacketCodec.h; sizes claimed by a body are held
// against the bytes it really has before anything is allocated.
namespace stocksim::worker_ipc {

inline constexpr int kPreviewSegmentCapacity = 20;
// Millimetres: far beyond any machine, small enough that a ray march over it still advances.
inline constexpr float kMaxPreviewCoordinate = 1.0e6f;
// Smallest cell a map may claim, so that a ray march's step stays a fraction of a cell.
inline constexpr float kMinPreviewCellSize = 1.0e-4f;
inline constexpr float kMaxPreviewMatrixEntry = 1.0e12f;

// One column: up to 20 solid intervals (entry z, exit z) in ascending z; unused pairs zero.
struct PreviewDexelColumn
{
    std::int32_t count = 0;
    float z[2 * kPreviewSegmentCapacity] = {};
};
static_assert(sizeof(PreviewDexelColumn) == kDexelColumnBytes, "columns travel byte for byte");

struct PreviewDexelMap
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    float cellSize = 0.0f;
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    // width x height, row by row (index = y x width + x).
    std::vector<PreviewDexelColumn> columns;
};

// A run of changed columns in one row; its columns sit from firstColumn on in the delta.
struct PreviewDeltaSpan
{
    std::int32_t row = 0;
    std::int32_t xBegin = 0;
    std::int32_t xEnd = 0;
    std::int32_t padding = 0;
    std::int64_t firstColumn = 0;
};
static_assert(sizeof(PreviewDeltaSpan) == 24, "spans travel byte for byte");

struct MapRequest
{
    PreviewDexelMap map;
    std::array<float, 3> offset = {};
};

struct DeltaRequest
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::array<float, 3> offset = {};
    std::vector<PreviewDeltaSpan> spans;
    std::vector<PreviewDexelColumn> columns;
};

struct FrameBufferRequest
{
    QString name;
    std::int64_t pixelCapacity = 0;
};

struct RenderReply
{
    std::int32_t slot = -1;
    std::int64_t frameSequence = 0;
    std::int64_t renderMicroseconds = 0;
};

// One Cache command: a revolved tool part and the angles to map it at.
struct CacheRequest
{
    std::int32_t toolNumber = 0;
    // "cutting_tool", "shank", "stop_collar" or "spindle".
    QString partName;
    float partValue = 0;
    std::vector<float> xs;
    std::vector<float> ys;
    std::vector<float> angles;
    std::int32_t radialSegments = 0;
    float cellSize = 0;
    bool axisConvention = false;
};

// The reply that ends a Cache command, after its batches.
struct CacheSummary
{
    std::int32_t maps = 0;
    std::int64_t columns = 0;
    QString status;
    double totalMs = 0;
    double kernelMs = 0;
    double preparationMs = 0;
    double readbackMs = 0;
    double conversionMs = 0;
    double sendMs = 0;
    std::int64_t bytesRead = 0;
    std::int64_t bytesSent = 0;
    std::int32_t analyticMaps = 0;
    QString deviceName;
};

// The Render body without the reserved word: 232 bytes.
inline constexpr int kRenderRequestBytes = 232;

namespace reason {
inline constexpr const char kInvalidMapDimensions[] = "invalid_map_dimensions";
inline constexpr const char kInvalidMapGeometry[] = "invalid_map_geometry";
inline constexpr const char kMapColumnCount[] = "map_column_count_mismatch";
inline constexpr const char kInvalidSegmentCount[] = "invalid_dexel_segment_count";
inline constexpr const char kInvalidDexelDepth[] = "invalid_dexel_depth";
inline constexpr const char kInvalidRenderMatrix[] = "invalid_render_matrix";
inline constexpr const char kInvalidOffset[] = "invalid_offset";
} // namespace reason

QByteArray encodeInitializeRequest(const QString &settingsPath);
QString decodeInitializeRequest(const QByteArray &body, const QString &stage);

QByteArray encodeMapRequest(const MapRequest &request);
// Refuses sides below 1, a cell size or bound that is not finite or lies beyond
// kMaxPreviewCoordinate, inverted bounds, a column block other than width x height, a segment
// count outside 0..20, a used depth or an offset that is not finite or lies beyond it.
MapRequest decodeMapRequest(const QByteArray &body, const QString &stage);

QByteArray encodeDeltaRequest(const DeltaRequest &request);
// Checks the framing and every column's count; the spans against the stock are the worker's.
DeltaRequest decodeDeltaRequest(const QByteArray &body, const QString &stage);

QByteArray encodeRenderRequest(const FrameMetadata &parameters);
// Refuses a matrix with an entry that is not finite or lies beyond kMaxPreviewMatrixEntry.
FrameMetadata decodeRenderRequest(const QByteArray &body, const QString &stage);

QByteArray encodeRenderReply(const RenderReply &reply);
RenderReply decodeRenderReply(const QByteArray &body, const QString &stage);

QByteArray encodeFrameBufferRequest(const FrameBufferRequest &request);
FrameBufferRequest decodeFrameBufferRequest(const QByteArray &body, const QString &stage);

QByteArray encodeCacheRequest(const CacheRequest &request);
CacheRequest decodeCacheRequest(const QByteArray &body, const QString &stage);
QByteArray encodeCacheSummary(const CacheSummary &summary);
CacheSummary decodeCacheSummary(const QByteArray &body, const QString &stage);

// The smallest entry and the largest exit over all used segments; 0 and 0 without any.
float dexelMapMinEntry(const std::vector<PreviewDexelColumn> &columns);
float dexelMapMaxExit(const std::vector<PreviewDexelColumn> &columns);

} // namespace stocksim::worker_ipc
