#pragma once

#include <stocksim/worker_ipc/SharedFrames.h>

#include <QString>

#include <cstdint>
#include <memory>

class SharedMemory;

// The worker's side of the program's frame ring: opened by name, never created, and only when
// the block is this user's alone and as large as the layout says. Slots are taken, written
// and published through their state words; slots the program is reading are never touched.
class WorkerFrameBuffer
{
public:
    ~WorkerFrameBuffer();
    WorkerFrameBuffer(const WorkerFrameBuffer &) = delete;
    WorkerFrameBuffer &operator=(const WorkerFrameBuffer &) = delete;

    // Throws std::runtime_error: "Shared frame buffer dimensions exceed address space",
    // "Cannot open shared frame buffer error=%1" (also for a name that is not a frame ring's
    // or a block that is not the user's alone), "Cannot map shared frame buffer error=%1
    // bytes=%2", "Shared frame buffer layout/length mismatch".
    static std::unique_ptr<WorkerFrameBuffer> open(const QString &name, std::int64_t capacity);

    std::uint64_t pixelCapacity() const { return m_capacity; }
    // A Free slot, else the Published one with the smallest sequence; -1 when all are read.
    std::int32_t acquireSlot();
    float *slotPixels(std::int32_t slot) const;
    // Throws "Publishing an unowned shared frame slot" unless the slot is still Writing.
    void publish(std::int32_t slot, const stocksim::worker_ipc::FrameMetadata &metadata);
    // Writing -> Free, after a failed frame.
    void giveBack(std::int32_t slot);

private:
    WorkerFrameBuffer() = default;
    stocksim::worker_ipc::FrameRingHeader *header() const;

    std::unique_ptr<SharedMemory> m_mapping;
    std::uint64_t m_capacity = 0;
    std::uint64_t m_stride = 0;
};

// True for "/FenrikPreviewFrame-" and a UUID in 8-4-4-4-12 hexadecimal form.
bool isFrameRingName(const QString &name);
