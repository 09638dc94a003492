/*
 * Lets the worker write finished frames into a shared memory ring whose slots are handed over by
 * state words. open checks the name, size and header before giving out an object. For each frame,
 * acquireSlot moves one slot to Writing, the caller fills the memory from slotPixels, and publish
 * hands it over, or giveBack frees it if the frame failed. State changes are atomic because the
 * reader works on the same records at the same time.
 */
#include "internal/WorkerFrameBuffer.h"

#include <platform/SharedMemory.h>

#include <QRegularExpression>

#include <cerrno>
#include <stdexcept>

using stocksim::worker_ipc::FrameMetadata;
using stocksim::worker_ipc::FrameRingHeader;
using stocksim::worker_ipc::FrameSlot;
using stocksim::worker_ipc::SlotState;

namespace {

constexpr const char kCapacityError[] = "Shared frame buffer dimensions exceed address space";
constexpr const char kOpenError[] = "Cannot open shared frame buffer error=%1";
constexpr const char kMapError[] = "Cannot map shared frame buffer error=%1 bytes=%2";
constexpr const char kLayoutError[] = "Shared frame buffer layout/length mismatch";
constexpr const char kUnownedError[] = "Publishing an unowned shared frame slot";
constexpr const char kSlotError[] = "Invalid shared frame slot";
// How often acquireSlot scans again after losing its chosen slot to another state change, which
// keeps it from spinning without end.
constexpr int kReclaimRounds = 3;

std::int32_t loadState(const FrameSlot &slot)
{
    return __atomic_load_n(&slot.state, __ATOMIC_SEQ_CST);
}

// The strong form of the exchange (false) doesn't fail spuriously, so a false result means the
// slot really was in another state. On failure the builtin writes the state it found into the
// local expected, which is dropped.
bool swapState(FrameSlot &slot, SlotState from, SlotState to)
{
    auto expected = static_cast<std::int32_t>(from);
    return __atomic_compare_exchange_n(&slot.state, &expected, static_cast<std::int32_t>(to), false,
                                       __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

} // namespace

bool isFrameRingName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^/FenrikPreviewFrame-[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-"
        "[0-9a-fA-F]{12}$"));
    return pattern.match(name).hasMatch();
}

// Defined here, not in the header, because deleting m_mapping needs the complete SharedMemory
// type.
WorkerFrameBuffer::~WorkerFrameBuffer() = default;

std::unique_ptr<WorkerFrameBuffer> WorkerFrameBuffer::open(const QString &name,
                                                           std::int64_t capacity)
{
    // The sign is tested first, so a negative capacity never reaches the cast, where it would
    // become a huge positive number.
    if (capacity <= 0 || std::uint64_t(capacity) > stocksim::worker_ipc::kMaxFramePixelCapacity)
        throw std::runtime_error(kCapacityError);
    const std::uint64_t total = stocksim::worker_ipc::frameRingTotalBytes(std::uint64_t(capacity));
    // Only a ring the program made: any other name could be a block of someone's else.
    if (!isFrameRingName(name))
        throw std::runtime_error(QString::fromLatin1(kOpenError).arg(EINVAL).toStdString());
    int error = 0;
    std::unique_ptr<SharedMemory> mapping =
        SharedMemory::openPrivate(name.toStdString(), total, error);
    if (!mapping) {
        // Only ENOMEM is reported as a mapping failure, with the byte count; other codes count as
        // a failed open.
        if (error == ENOMEM)
            throw std::runtime_error(
                QString::fromLatin1(kMapError).arg(error).arg(qulonglong(total)).toStdString());
        throw std::runtime_error(QString::fromLatin1(kOpenError).arg(error).toStdString());
    }
    // make_unique can't reach the private constructor. From here on a throw also releases the
    // mapping, since frames owns it.
    std::unique_ptr<WorkerFrameBuffer> frames(new WorkerFrameBuffer);
    frames->m_mapping = std::move(mapping);
    frames->m_capacity = std::uint64_t(capacity);
    frames->m_stride = stocksim::worker_ipc::frameRingStride(frames->m_capacity);
    FrameRingHeader *h = frames->header();
    // ready is read atomically and first: the other header fields are compared only once it is 1.
    if (__atomic_load_n(&h->ready, __ATOMIC_SEQ_CST) != 1 ||
        h->layoutVersion != stocksim::worker_ipc::kFrameRingLayoutVersion ||
        h->pixelCapacity != frames->m_capacity || h->totalBytes != total)
        throw std::runtime_error(kLayoutError);
    return frames;
}

FrameRingHeader *WorkerFrameBuffer::header() const
{
    return static_cast<FrameRingHeader *>(m_mapping->data());
}

std::int32_t WorkerFrameBuffer::acquireSlot()
{
    FrameRingHeader *h = header();
    for (std::int32_t k = 0; k < stocksim::worker_ipc::kFrameSlotCount; ++k)
        if (swapState(h->slotRecords[k], SlotState::Free, SlotState::Writing))
            return k;
    // With no Free slot, the unread frame with the lowest render id is given up. Published ids 7,
    // 5 and 6 make the slot holding 5 the choice. If its state changes between the scan and the
    // swap, the swap fails and the next round scans afresh.
    for (int round = 0; round < kReclaimRounds; ++round) {
        std::int32_t oldest = -1;
        std::uint64_t oldestSequence = 0;
        for (std::int32_t k = 0; k < stocksim::worker_ipc::kFrameSlotCount; ++k) {
            if (loadState(h->slotRecords[k]) != std::int32_t(SlotState::Published))
                continue;
            const std::uint64_t sequence =
                __atomic_load_n(&h->slotRecords[k].publishedRenderId, __ATOMIC_SEQ_CST);
            if (oldest < 0 || sequence < oldestSequence) {
                oldest = k;
                oldestSequence = sequence;
            }
        }
        // Nothing is Published, so there is no slot that may be taken over.
        if (oldest < 0)
            return -1;
        if (swapState(h->slotRecords[oldest], SlotState::Published, SlotState::Writing))
            return oldest;
    }
    return -1;
}

float *WorkerFrameBuffer::slotPixels(std::int32_t slot) const
{
    if (slot < 0 || slot >= stocksim::worker_ipc::kFrameSlotCount)
        throw std::runtime_error(kSlotError);
    // The stride counts bytes, so the offset is added to a char pointer: slot 2 starts two strides
    // after the header bytes.
    return reinterpret_cast<float *>(static_cast<char *>(m_mapping->data()) +
                                     stocksim::worker_ipc::kFrameRingHeaderBytes +
                                     std::uint64_t(slot) * m_stride);
}

void WorkerFrameBuffer::publish(std::int32_t slot, const FrameMetadata &metadata)
{
    FrameSlot &record = header()->slotRecords[slot];
    if (loadState(record) != std::int32_t(SlotState::Writing))
        throw std::runtime_error(kUnownedError);
    record.metadata = metadata;
    // Stored before the state, so that acquireSlot, on seeing Published, compares this frame's id
    // and not the previous one's.
    __atomic_store_n(&record.publishedRenderId, metadata.renderId, __ATOMIC_SEQ_CST);
    // Last: a reader that sees Published sees the record and the pixels.
    __atomic_store_n(&record.state, std::int32_t(SlotState::Published), __ATOMIC_SEQ_CST);
}

void WorkerFrameBuffer::giveBack(std::int32_t slot)
{
    // A -1 from acquireSlot is ignored. A slot no longer in Writing keeps its state, because the
    // swap then fails.
    if (slot >= 0 && slot < stocksim::worker_ipc::kFrameSlotCount)
        swapState(header()->slotRecords[slot], SlotState::Writing, SlotState::Free);
}
