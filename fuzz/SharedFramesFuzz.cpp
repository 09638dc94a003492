// libFuzzer target for the frame ring's slot records, which the preview worker writes from
// its own process. The first 16 bytes are the generation and the last render id asked for,
// the rest is laid over the three slot records. Whatever the worker left there, a lease is
// only granted for a newer image of that generation that fits the ring, a refusal is the
// one metadata error, and every slot leased or met on the way ends Free or as it was.

#include "FuzzInvariant.h"

#include <platform/SharedMemory.h>
#include <stocksim/worker_ipc/SharedFrames.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

using namespace stocksim::worker_ipc;

const FuzzInvariant check{"shared_frames_fuzz"};
constexpr std::uint64_t kCapacity = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::shared_ptr<SharedFrames> frames = createSharedFrameBuffer(kCapacity);
    static const std::unique_ptr<SharedMemory> worker = [] {
        int error = 0;
        return SharedMemory::open(frames->name().toStdString(), error);
    }();
    check(worker != nullptr, "the worker's side cannot open the ring");
    if (size < 16)
        return 0;
    std::uint64_t generation = 0, last = 0;
    std::memcpy(&generation, data, 8);
    std::memcpy(&last, data + 8, 8);
    auto &header = *static_cast<FrameRingHeader *>(worker->data());
    auto *slotBytes = reinterpret_cast<unsigned char *>(worker->data()) + 64;
    std::memset(slotBytes, 0, sizeof(header.slotRecords));
    std::memcpy(slotBytes, data + 16, std::min(size - 16, sizeof(header.slotRecords)));
    std::int32_t before[kFrameSlotCount];
    for (int s = 0; s < kFrameSlotCount; ++s)
        before[s] = header.slotRecords[s].state;

    try {
        const auto lease = frames->acquireLatestFrame(generation, last);
        if (lease) {
            const FrameMetadata &m = lease->metadata();
            check(lease->slot() >= 0 && lease->slot() < kFrameSlotCount, "slot outside the ring");
            check(header.slotRecords[lease->slot()].state == std::int32_t(SlotState::Reading),
                  "leased slot not held for reading");
            check(m.generation == generation && m.renderId > last, "stale or foreign image");
            check(m.pixelCount(kCapacity) <= kCapacity, "image larger than the ring");
        }
    } catch (const std::runtime_error &e) {
        check(std::strcmp(e.what(), "Invalid shared frame metadata/dimensions") == 0,
              "unexpected error text");
    }
    for (int s = 0; s < kFrameSlotCount; ++s) {
        const std::int32_t now = header.slotRecords[s].state;
        check(now == before[s] || now == std::int32_t(SlotState::Free),
              "a slot left in another state");
    }
    check(header.ready == 1 && header.pixelCapacity == kCapacity, "the ring header changed");
    return 0;
}
