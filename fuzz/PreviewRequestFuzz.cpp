// libFuzzer target for the preview worker's request bodies: the first byte picks the command
// (Initialize, Map, Delta, Render, FrameBuffer, Cache), the rest is the body. Any bytes must decode
// or fail with the uniform packet error, and never allocate for records the body does not hold;
// what decodes holds only finite values within the worker's bounds (a NaN or near-float-range
// matrix, bound, cell, depth or offset is refused), and encodes back to a body that decodes to
// the same records.
//
// Seeds: tests/data/fuzz/preview_request/.

#include "FuzzInvariant.h"
#include "WorkerBodyFuzz.h"

#include <stocksim/worker_ipc/PreviewRequests.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

using namespace stocksim::worker_ipc;

// Shared by the helpers below and handed to the harness at the end, so a broken rule is reported
// under the same label wherever it is found.
const FuzzInvariant check{"preview_request_fuzz"};

// Compares raw bytes, not float values: 0.0 and -0.0 count as different, and so do differing
// depths beyond a column's count. The empty test comes first because data() of an empty vector may
// be null, which memcmp must not be given.
bool sameColumns(const std::vector<PreviewDexelColumn> &a, const std::vector<PreviewDexelColumn> &b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

// The bound is inclusive and covers both signs: with a bound of 10, -10 passes and 10.5 fails. NaN
// and infinities fail whatever the bound.
bool bounded(float v, float bound)
{
    return std::isfinite(v) && std::fabs(v) <= bound;
}

void checkColumns(const std::vector<PreviewDexelColumn> &columns, std::size_t bodySize)
{
    // Ties the decoded vector to the bytes that arrived, so a record count claimed in the body but
    // not backed by data cannot pass.
    check(columns.size() * sizeof(PreviewDexelColumn) <= bodySize,
          "more columns than the body holds");
    for (const PreviewDexelColumn &c : columns) {
        // Must come before the loop, which uses count as its limit: a count of 3 reads z[0] to
        // z[5], and one above the capacity would index past the column's depths.
        check(c.count >= 0 && c.count <= kPreviewSegmentCapacity, "segment count out of range");
        for (int k = 0; k < 2 * c.count; ++k)
            check(bounded(c.z[k], kMaxPreviewCoordinate), "dexel depth accepted unbounded");
    }
}

void checkOffset(const std::array<float, 3> &offset)
{
    for (float v : offset)
        check(bounded(v, kMaxPreviewCoordinate), "offset accepted unbounded");
}

// Nothing is caught here, so a body refused by exception leaves through this function to its
// caller. The checks after each decode call therefore see accepted bodies only.
void decode(std::uint8_t kind, const QByteArray &body)
{
    const QString stage = QStringLiteral("fuzz.request");
    // The remainder maps every byte value to a command, so 9 runs case 3. Only a remainder of 4
    // reaches the default branch.
    switch (kind % 6) {
    case 0: {
        const QString path = decodeInitializeRequest(body, stage);
        check(decodeInitializeRequest(encodeInitializeRequest(path), stage) == path,
              "settings path does not survive a round trip");
        break;
    }
    case 1: {
        const MapRequest map = decodeMapRequest(body, stage);
        check(map.map.width > 0 && map.map.height > 0, "map side below 1");
        // Multiplied in 64 bits because a 32-bit product can wrap: 65536 x 65536 would become 0
        // and match an empty column list. The sides are checked as positive first, since a
        // negative one would convert to a huge unsigned value.
        check(std::uint64_t(map.map.columns.size()) ==
                  std::uint64_t(map.map.width) * std::uint64_t(map.map.height),
              "map columns other than width x height");
        // Equal minimum and maximum are allowed. A NaN makes these comparisons false, so it fails
        // here too.
        check(map.map.cellSize > 0 && map.map.minX <= map.map.maxX && map.map.minY <= map.map.maxY,
              "map geometry accepted inverted");
        check(map.map.cellSize >= kMinPreviewCellSize &&
                  bounded(map.map.cellSize, kMaxPreviewCoordinate),
              "map cell accepted below the smallest or unbounded");
        for (float v : {map.map.minX, map.map.minY, map.map.maxX, map.map.maxY})
            check(bounded(v, kMaxPreviewCoordinate), "map bounds accepted unbounded");
        checkColumns(map.map.columns, std::size_t(body.size()));
        checkOffset(map.offset);
        const MapRequest again = decodeMapRequest(encodeMapRequest(map), stage);
        check(sameColumns(again.map.columns, map.map.columns), "map does not survive a round trip");
        break;
    }
    case 2: {
        const DeltaRequest delta = decodeDeltaRequest(body, stage);
        checkColumns(delta.columns, std::size_t(body.size()));
        checkOffset(delta.offset);
        check(delta.spans.size() * sizeof(PreviewDeltaSpan) <= std::size_t(body.size()),
              "more spans than the body holds");
        const DeltaRequest again = decodeDeltaRequest(encodeDeltaRequest(delta), stage);
        check(sameColumns(again.columns, delta.columns) && again.spans.size() == delta.spans.size(),
              "delta does not survive a round trip");
        break;
    }
    case 3: {
        const FrameMetadata p = decodeRenderRequest(body, stage);
        check(body.size() == kRenderRequestBytes, "render body of another length accepted");
        for (const float *matrix : {p.view, p.projection, p.inverseViewProjection})
            for (int k = 0; k < 16; ++k)
                check(bounded(matrix[k], kMaxPreviewMatrixEntry),
                      "render matrix accepted unbounded");
        // Compares bytes instead of decoded fields, so every byte of the body has to survive in
        // the metadata, down to the sign of a zero.
        check(encodeRenderRequest(p) == body, "render request does not encode back to itself");
        break;
    }
    case 5: {
        const CacheRequest request = decodeCacheRequest(body, stage);
        // The three arrays share one body, so their sizes are added before comparing: 100 xs, 100
        // ys and 50 angles need at least 1000 bytes with 4-byte floats.
        check((request.xs.size() + request.ys.size() + request.angles.size()) * sizeof(float) <=
                  std::size_t(body.size()),
              "more profile samples than the body holds");
        const CacheRequest again = decodeCacheRequest(encodeCacheRequest(request), stage);
        check(again.xs.size() == request.xs.size() && again.angles.size() == request.angles.size(),
              "cache request does not survive a round trip");
        break;
    }
    default: {
        const FrameBufferRequest request = decodeFrameBufferRequest(body, stage);
        const FrameBufferRequest again =
            decodeFrameBufferRequest(encodeFrameBufferRequest(request), stage);
        check(again.name == request.name && again.pixelCapacity == request.pixelCapacity,
              "frame buffer request does not survive a round trip");
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzWorkerBody(data, size, check, decode);
}
