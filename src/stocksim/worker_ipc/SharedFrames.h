#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

class SharedMemory;

// The ring of three depth-frame slots that the preview worker renders into and the program
// shows from, in shared memory that the program creates and the worker opens by name. Slots
// change hands without locks, through one atomic state word each. The layout below is what
// the worker relies on byte for byte.
namespace stocksim::worker_ipc {

inline constexpr std::uint32_t kFrameRingLayoutVersion = 4;
inline constexpr std::uint64_t kFrameRingHeaderBytes = 832;
inline constexpr int kFrameSlotCount = 3;
// The largest capacity whose ring size still fits in 64 bits.
inline constexpr std::uint64_t kMaxFramePixelCapacity = 1537228672809129216ULL;

enum class SlotState : std::int32_t
{
    Free = 0,
    Writing = 1,   // claimed by the worker
    Published = 2, // a finished image waits
    Reading = 3,   // leased by the program
};

// What the worker says of the image in a slot, copied from the render request.
struct FrameMetadata
{
    std::uint64_t renderId = 0;
    std::uint64_t generation = 0;
    std::uint64_t jobSequence = 0;
    std::int32_t programPosition = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t interacting = 0;
    std::uint8_t reserved[8] = {};
    float view[16] = {};
    float projection[16] = {};
    float inverseViewProjection[16] = {};

    // width x height, after the checks every leased image passes: renderId not 0, both sides
    // at least 1, width <= capacity / height, interacting 0 or 1. Throws std::runtime_error
    // "Invalid shared frame metadata/dimensions" otherwise.
    std::uint64_t pixelCount(std::uint64_t capacity) const;
};
static_assert(sizeof(FrameMetadata) == 240, "the worker writes the metadata byte for byte");

struct FrameSlot
{
    std::int32_t state = 0;
    std::uint32_t reserved = 0;
    std::uint64_t publishedRenderId = 0;
    FrameMetadata metadata;
};
static_assert(sizeof(FrameSlot) == 256, "slot records are 256 bytes apart");

struct FrameRingHeader
{
    std::uint32_t ready = 0;
    std::uint32_t layoutVersion = 0;
    std::uint64_t pixelCapacity = 0;
    std::uint64_t totalBytes = 0;
    std::uint8_t reserved[40] = {};
    FrameSlot slotRecords[kFrameSlotCount];
};
static_assert(sizeof(FrameRingHeader) == kFrameRingHeaderBytes, "pixels start at byte 832");

// Bytes of one slot's pixel area: capacity x 4 rounded up to 64. For capacities up to
// kMaxFramePixelCapacity.
std::uint64_t frameRingStride(std::uint64_t capacity);
// 832 + 3 x stride.
std::uint64_t frameRingTotalBytes(std::uint64_t capacity);

// One ring. Shared: leases hold it alive, and the last holder unmaps it and removes its name.
// Any thread may take and release leases.
class SharedFrames : public std::enable_shared_from_this<SharedFrames>
{
public:
    // A slot held for reading; its pixels stay as they are until the lease goes, which frees
    // the slot for the worker.
    class ReadLease
    {
    public:
        ~ReadLease();
        ReadLease(const ReadLease &) = delete;
        ReadLease &operator=(const ReadLease &) = delete;

        std::int32_t slot() const { return m_slot; }
        const FrameMetadata &metadata() const { return m_metadata; }
        // The slot's pixel area: width x height 32-bit floats.
        const void *pixels() const;

    private:
        friend class SharedFrames;
        ReadLease(std::shared_ptr<SharedFrames> frames, std::int32_t slot);

        std::shared_ptr<SharedFrames> m_frames;
        std::int32_t m_slot;
        FrameMetadata m_metadata;
    };

    ~SharedFrames();
    SharedFrames(const SharedFrames &) = delete;
    SharedFrames &operator=(const SharedFrames &) = delete;

    // The name the worker opens ("/FenrikPreviewFrame-<uuid>") and the ring's sizes, as the
    // FrameBuffer command announces them.
    const QString &name() const { return m_name; }
    std::uint64_t pixelCapacity() const { return m_pixelCapacity; }
    std::uint64_t stride() const { return m_stride; }
    std::uint64_t totalBytes() const { return m_totalBytes; }

    // The newest published image of `generation` newer than `lastRenderId`, leased; null when
    // there is none. Older or foreign images met on the way are freed for the worker. Throws
    // std::runtime_error "Invalid shared frame metadata/dimensions" for such an image with
    // impossible metadata (its slot is freed).
    std::shared_ptr<ReadLease> acquireLatestFrame(std::uint64_t generation,
                                                  std::uint64_t lastRenderId);
    // A slot holds a published image newer than `renderId` (slot words read atomically).
    bool hasPublishedAfter(std::uint64_t renderId) const;
    // Slot 0..2's pixel area; std::runtime_error "Invalid shared frame slot" otherwise.
    void *slotPixels(std::int32_t slot) const;
    // Removes the ring's name once the worker has it open; the memory stays mapped.
    void unlinkName();

private:
    friend std::shared_ptr<SharedFrames> createSharedFrameBuffer(std::uint64_t capacity);
    SharedFrames() = default;
    FrameRingHeader *header() const;
    void releaseSlot(std::int32_t slot);

    std::unique_ptr<SharedMemory> m_mapping;
    std::uint64_t m_pixelCapacity = 0;
    std::uint64_t m_stride = 0;
    std::uint64_t m_totalBytes = 0;
    QString m_name;
};

// A new ring for images of up to `capacity` pixels, all slots Free, ready for the worker.
// Throws std::length_error "Shared frame buffer dimensions exceed address space" for a
// capacity of 0 or above kMaxFramePixelCapacity; std::runtime_error "Cannot create private
// shared frame buffer error=<errno>" when the block cannot be made, "Cannot map shared frame
// buffer error=<errno> bytes=<total>" when it cannot be mapped.
std::shared_ptr<SharedFrames> createSharedFrameBuffer(std::uint64_t capacity);

} // namespace stocksim::worker_ipc
