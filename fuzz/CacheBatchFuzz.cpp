// libFuzzer target for the preview worker's collision-cache replies as the library decodes
// them: the input is split at its first byte's share into a batch body and a final reply, for
// a request of one 3 mm ball nose at two angles. Any bytes must either decode into maps that
// keep every bound, or fail with the uniform packet error.
//
// Seeds: tests/data/fuzz/cache_batch/.

#include "FuzzInvariant.h"

#include <stocksim/WorkerToolMapSource.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

const FuzzInvariant check{"cache_batch_fuzz"};

stocksim::ToolMapRequest request()
{
    stocksim::ToolMapRequest r;
    r.toolNumber = 1;
    r.part = "cutting_tool";
    r.xs = {0.0f, 0.75f, 1.3f, 1.5f, 1.5f};
    r.ys = {0.0f, 0.2f, 0.75f, 1.5f, 12.0f};
    r.angles = {0.0f, 15.0f};
    r.cellSize = 0.1f;
    return r;
}

void decode(const QByteArray &batch, const QByteArray &reply)
{
    stocksim::CacheMapDecoder decoder(request());
    decoder.decodeBatch(batch);
    for (const stocksim::ToolDexelMap &map : decoder.maps()) {
        check(map.countX <= decoder.mostCellsPerSide() && map.countY <= decoder.mostCellsPerSide(),
              "a map past what the profile can make");
        check(map.columns.size() == map.countX * map.countY, "columns other than the grid");
        for (const stocksim::DexelColumn &c : map.columns) {
            check(c.segmentCount >= 0 && c.segmentCount <= stocksim::DexelColumn::kMaxSegments,
                  "interval count out of range");
            for (int k = 0; k < c.segmentCount; ++k)
                check(c.segments[std::size_t(k)][0] < c.segments[std::size_t(k)][1] &&
                          (k == 0 ||
                           c.segments[std::size_t(k - 1)][1] <= c.segments[std::size_t(k)][0]),
                      "unordered intervals accepted");
        }
    }
    stocksim::CacheSummary summary;
    decoder.finish(reply, summary);
    check(decoder.maps().size() == 2, "a finished cache without a map per angle");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    const std::size_t split = 1 + (size - 1) * data[0] / 256;
    const QByteArray batch(reinterpret_cast<const char *>(data + 1), int(split - 1));
    const QByteArray reply(reinterpret_cast<const char *>(data + split), int(size - split));
    try {
        decode(batch, reply);
    } catch (const std::runtime_error &error) {
        check(std::strncmp(error.what(), "Invalid OpenCL IPC packet stage=", 32) == 0,
              "a refused reply without the packet error");
    }
    return 0;
}
