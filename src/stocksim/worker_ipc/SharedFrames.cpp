/*
 * Creates a shared-memory ring of rendered frames and hands the newest one to a reader without
 * locks. The mapping holds a header with one record for each slot, followed by equally spaced
 * pixel blocks. A slot's state word decides who may touch it: the reader claims a Published slot
 * by an atomic swap to Reading, and the ReadLease it gets sets the slot to Free when it is
 * destroyed. The ring must be owned by a shared_ptr, since leases keep it alive through
 * shared_from_this.
 */
#include "SharedFrames.h"

#include <platform/SharedMemory.h>

#include <QUuid>

#include <climits>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

namespace stocksim::worker_ipc {

namespace {

constexpr const char *kNamePrefix = "/FenrikPreviewFrame-";
constexpr const char *kCapacityError = "Shared frame buffer dimensions exceed address space";
constexpr const char *kCreateError = "Cannot create private shared frame buffer error=%1";
constexpr const char *kMapError = "Cannot map shared frame buffer error=%1 bytes=%2";
constexpr const char *kMetadataError = "Invalid shared frame metadata/dimensions";
constexpr const char *kSlotError = "Invalid shared frame slot";
// A bound on retries, so a worker that keeps changing slots cannot hold the caller in the loop.
constexpr int kAcquireRounds = 6;

// The worker changes the same words from its own process: lock-free atomics on the mapped
// memory, fully ordered.
static_assert(__atomic_always_lock_free(sizeof(std::int32_t), nullptr), "32-bit atomics");
static_assert(__atomic_always_lock_free(sizeof(std::uint64_t), nullptr), "64-bit atomics");

SlotState loadState(const FrameSlot &slot)
{
    // Only a snapshot: the other process may change the state right afterwards, so claiming a slot
    // takes swapState.
    return static_cast<SlotState>(__atomic_load_n(&slot.state, __ATOMIC_SEQ_CST));
}

void storeState(FrameSlot &slot, SlotState state)
{
    __atomic_exchange_n(&slot.state, static_cast<std::int32_t>(state), __ATOMIC_SEQ_CST);
}

bool swapState(FrameSlot &slot, SlotState from, SlotState to)
{
    auto expected = static_cast<std::int32_t>(from);
    // The strong form does not fail spuriously, so false means the slot had really left the
    // expected state.
    return __atomic_compare_exchange_n(&slot.state, &expected, static_cast<std::int32_t>(to), false,
                                       __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

bool validSlot(std::int32_t slot)
{
    return slot >= 0 && slot < kFrameSlotCount;
}

} // namespace

std::uint64_t FrameMetadata::pixelCount(std::uint64_t capacity) const
{
    // Zero and negative sides are refused before the division. With a capacity of 1000 and a
    // height of 30 the quotient is 33, so width 33 passes with 990 pixels and 34 fails.
    if (renderId == 0 || width <= 0 || height <= 0 || interacting > 1 ||
        std::uint64_t(width) > capacity / std::uint64_t(height))
        throw std::runtime_error(kMetadataError);
    return std::uint64_t(width) * std::uint64_t(height);
}

std::uint64_t frameRingStride(std::uint64_t capacity)
{
    // Four bytes a pixel, rounded up to a multiple of 64: 10 pixels need 40 bytes and get 64, 17
    // need 68 and get 128.
    return (capacity * 4 + 63) / 64 * 64;
}

std::uint64_t frameRingTotalBytes(std::uint64_t capacity)
{
    // The three blocks have to cover every index validSlot accepts, because slotPixels steps by
    // the same stride.
    return kFrameRingHeaderBytes + 3 * frameRingStride(capacity);
}

std::shared_ptr<SharedFrames> createSharedFrameBuffer(std::uint64_t capacity)
{
    // Comes first because the stride and total below multiply the capacity.
    if (capacity == 0 || capacity > kMaxFramePixelCapacity)
        throw std::length_error(kCapacityError);
    std::shared_ptr<SharedFrames> frames(new SharedFrames);
    frames->m_pixelCapacity = capacity;
    frames->m_stride = frameRingStride(capacity);
    frames->m_totalBytes = frameRingTotalBytes(capacity);
    // A new UUID for each ring keeps the names of several rings apart.
    frames->m_name =
        QLatin1String(kNamePrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();

    int error = 0;
    bool failedToMap = false;
    frames->m_mapping = SharedMemory::create(frames->m_name.toStdString(), frames->m_totalBytes,
                                             error, failedToMap);
    if (!frames->m_mapping) {
        if (failedToMap)
            throw std::runtime_error(
                QString::fromLatin1(kMapError).arg(error).arg(frames->m_totalBytes).toStdString());
        throw std::runtime_error(QString::fromLatin1(kCreateError).arg(error).toStdString());
    }

    FrameRingHeader *h = frames->header();
    // The mapped bytes, not objects: cleared as the worker reads them.
    auto *bytes = static_cast<unsigned char *>(frames->m_mapping->data());
    std::memset(bytes, 0, 24);
    // Cleared records hold a publishedRenderId of 0, which exceeds no lastRenderId, so
    // acquireLatestFrame cannot choose a slot before something is published.
    std::memset(bytes + offsetof(FrameRingHeader, slotRecords), 0, sizeof(h->slotRecords));
    h->layoutVersion = kFrameRingLayoutVersion;
    h->pixelCapacity = capacity;
    h->totalBytes = frames->m_totalBytes;
    // Last: a worker that sees ready sees the fields above.
    __atomic_exchange_n(&h->ready, 1u, __ATOMIC_SEQ_CST);
    return frames;
}

SharedFrames::~SharedFrames() = default;

FrameRingHeader *SharedFrames::header() const
{
    return static_cast<FrameRingHeader *>(m_mapping->data());
}

void *SharedFrames::slotPixels(std::int32_t slot) const
{
    if (!validSlot(slot))
        throw std::runtime_error(kSlotError);
    return static_cast<char *>(m_mapping->data()) + kFrameRingHeaderBytes +
           std::uint64_t(slot) * m_stride;
}

void SharedFrames::unlinkName()
{
    m_mapping->unlinkName();
}

void SharedFrames::releaseSlot(std::int32_t slot)
{
    // Ignores a bad index instead of throwing, as it also runs from the lease's destructor. The
    // store is unconditional, so call it only for a slot the reader holds.
    if (validSlot(slot))
        storeState(header()->slotRecords[slot], SlotState::Free);
}

std::shared_ptr<SharedFrames::ReadLease>
SharedFrames::acquireLatestFrame(std::uint64_t generation, std::uint64_t lastRenderId)
{
    FrameRingHeader *h = header();
    for (int round = 0; round < kAcquireRounds; ++round) {
        std::int32_t chosen = -1;
        // Starting at the caller's last id skips frames already seen. After 7, with 8, 10 and 9
        // published, 10 is chosen.
        std::uint64_t newest = lastRenderId;
        for (std::int32_t s = 0; s < kFrameSlotCount; ++s) {
            if (loadState(h->slotRecords[s]) != SlotState::Published)
                continue;
            const std::uint64_t id =
                __atomic_load_n(&h->slotRecords[s].publishedRenderId, __ATOMIC_SEQ_CST);
            if (id > newest) {
                newest = id;
                chosen = s;
            }
        }
        if (chosen < 0)
            return nullptr;
        // The worker may have taken the slot since the scan; losing the swap starts a new round
        // with fresh states.
        if (!swapState(h->slotRecords[chosen], SlotState::Published, SlotState::Reading))
            continue;
        std::shared_ptr<ReadLease> lease;
        try {
            lease.reset(new ReadLease(shared_from_this(), chosen));
        } catch (...) {
            // Without a lease no destructor would free the slot, and it would stay in Reading.
            releaseSlot(chosen);
            throw;
        }
        const FrameMetadata &m = lease->metadata();
        // Checked again on the lease's copy, since the slot could have been republished between
        // scan and swap. On a mismatch the lease ends with this round and frees the slot, so a
        // frame of another generation is discarded and the next round can find an older candidate.
        if (m.generation == generation && m.renderId > lastRenderId) {
            // Throwing drops the lease, which frees the slot: the bad image is gone.
            m.pixelCount(m_pixelCapacity);
            return lease;
        }
    }
    return nullptr;
}

bool SharedFrames::hasPublishedAfter(std::uint64_t renderId) const
{
    // Claims nothing and ignores the generation, so true does not promise that acquireLatestFrame
    // will return a frame.
    FrameRingHeader *h = header();
    for (std::int32_t s = 0; s < kFrameSlotCount; ++s)
        if (loadState(h->slotRecords[s]) == SlotState::Published &&
            __atomic_load_n(&h->slotRecords[s].publishedRenderId, __ATOMIC_SEQ_CST) > renderId)
            return true;
    return false;
}

SharedFrames::ReadLease::ReadLease(std::shared_ptr<SharedFrames> frames, std::int32_t slot)
    : m_frames(std::move(frames)), m_slot(slot)
{
    // Uses m_frames because the parameter has been moved from. The copy keeps the checked values
    // independent of later writes to shared memory.
    std::memcpy(&m_metadata, &m_frames->header()->slotRecords[slot].metadata,
                sizeof(FrameMetadata));
}

SharedFrames::ReadLease::~ReadLease()
{
    m_frames->releaseSlot(m_slot);
}

const void *SharedFrames::ReadLease::pixels() const
{
    // Valid only while the lease lives; afterwards the slot is Free and its pixels may be
    // overwritten.
    return m_frames->slotPixels(m_slot);
}

} // namespace stocksim::worker_ipc
