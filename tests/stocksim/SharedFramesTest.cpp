/*
 * Drives the preview frame ring from both ends: the reader side through createSharedFrameBuffer
 * and acquireLatestFrame, the writer side through RingWorker, which maps the same block by name
 * and works on it with raw atomics. A slot's state runs 0 free, 1 claimed, 2 published, 3 leased,
 * and back to 0 when the lease is dropped. The tests often call publish without claim to put a
 * chosen image in a chosen slot, then check which slot the reader takes and the state each slot is
 * left in. Sizing, naming, lifetime and refusal of bad input are covered as well.
 */
#include <stocksim/worker_ipc/SharedFrames.h>

#include <platform/SharedMemory.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

using namespace stocksim::worker_ipc;

// The preview worker's side of the ring, in its own mapping of the block, as it claims,
// renders and publishes.
class RingWorker
{
public:
    explicit RingWorker(const SharedFrames &frames)
    {
        int error = 0;
        m_block = SharedMemory::open(frames.name().toStdString(), error);
        // An EXPECT, because GoogleTest's ASSERT macros return from the function and so cannot be
        // used in a constructor.
        EXPECT_NE(m_block, nullptr) << error;
    }
    FrameRingHeader &header() const { return *static_cast<FrameRingHeader *>(m_block->data()); }
    std::int32_t state(int slot) const
    {
        return __atomic_load_n(&header().slotRecords[slot].state, __ATOMIC_SEQ_CST);
    }
    // Claims a Free slot, else the oldest Published one; -1 when none.
    int claim() const
    {
        for (int s = 0; s < kFrameSlotCount; ++s) {
            // Set afresh for each slot, since a failed exchange overwrites it with the state it
            // found.
            std::int32_t expected = 0;
            if (__atomic_compare_exchange_n(&header().slotRecords[s].state, &expected, 1, false,
                                            __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
                return s;
        }
        // With no slot free, the published image with the lowest render id is given up. Slots in
        // state 1 or 3 are passed over, so a leased image is not overwritten.
        int oldest = -1;
        for (int s = 0; s < kFrameSlotCount; ++s)
            if (state(s) == 2 && (oldest < 0 || header().slotRecords[s].publishedRenderId <
                                                    header().slotRecords[oldest].publishedRenderId))
                oldest = s;
        // The state is checked again in the exchange: if the reader leased the slot after the
        // scan, the claim fails and -1 is returned.
        std::int32_t expected = 2;
        if (oldest >= 0 &&
            __atomic_compare_exchange_n(&header().slotRecords[oldest].state, &expected, 1, false,
                                        __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            return oldest;
        return -1;
    }
    // Does not check the slot's state, so a test can fill any slot directly. Dimensions and flag
    // are stored as given, even invalid ones, to let the reader's checks be tested.
    void publish(int slot, std::uint64_t renderId, std::uint64_t generation, std::int32_t width,
                 std::int32_t height, float depth = 0.5f, std::uint32_t interacting = 0) const
    {
        const auto pixels =
            reinterpret_cast<float *>(static_cast<char *>(m_block->data()) + kFrameRingHeaderBytes +
                                      std::uint64_t(slot) * stride());
        // Negative sides count as 0 here, so -8 x -8 writes no pixels. The loop also stops at the
        // ring's capacity, which keeps an oversized 9 x 8 image in a 64-pixel ring out of the next
        // slot.
        const std::uint64_t count = std::uint64_t(std::max(width, 0)) * std::max(height, 0);
        for (std::uint64_t i = 0; i < count && i < header().pixelCapacity; ++i)
            pixels[i] = depth;
        FrameMetadata &m = header().slotRecords[slot].metadata;
        m = FrameMetadata{};
        m.renderId = renderId;
        m.generation = generation;
        m.width = width;
        m.height = height;
        m.interacting = interacting;
        // A copy of the id beside the state, which claim compares to find the oldest image.
        __atomic_exchange_n(&header().slotRecords[slot].publishedRenderId, renderId,
                            __ATOMIC_SEQ_CST);
        // Must come last: state 2 tells the reader that pixels, metadata and id are complete.
        __atomic_exchange_n(&header().slotRecords[slot].state, 2, __ATOMIC_SEQ_CST);
    }
    int render(std::uint64_t renderId, std::uint64_t generation, std::int32_t width = 4,
               std::int32_t height = 2) const
    {
        const int slot = claim();
        if (slot >= 0)
            publish(slot, renderId, generation, width, height);
        return slot;
    }
    // Worked out from the header alone, as the worker has no SharedFrames to ask: for 1216 bytes,
    // (1216 - 832) / 3 = 128. The 3 has to match kFrameSlotCount.
    std::uint64_t stride() const { return (header().totalBytes - kFrameRingHeaderBytes) / 3; }

private:
    std::unique_ptr<SharedMemory> m_block;
};

TEST(SharedFrames, RingSizesRoundEachSlotToSixtyFourBytes)
{
    struct Case
    {
        std::uint64_t capacity, stride, total;
    };
    // At four bytes a pixel, 16 pixels fill 64 bytes exactly and a 17th moves the slot to 128. The
    // total is 832 header bytes plus three strides. The last total lies 192 below 2^64, so one
    // more 64-byte step per slot would wrap it to 0.
    for (const Case &c :
         {Case{1, 64, 1024}, Case{16, 64, 1024}, Case{17, 128, 1216},
          Case{kMaxFramePixelCapacity, 6148914691236516864ULL, 18446744073709551424ULL}}) {
        EXPECT_EQ(frameRingStride(c.capacity), c.stride) << c.capacity;
        EXPECT_EQ(frameRingTotalBytes(c.capacity), c.total) << c.capacity;
    }
    const auto frames = createSharedFrameBuffer(17);
    EXPECT_EQ(frames->stride(), 128u);
    EXPECT_EQ(frames->totalBytes(), 1216u);
    EXPECT_EQ(static_cast<char *>(frames->slotPixels(2)) -
                  static_cast<char *>(frames->slotPixels(0)),
              256);
}

TEST(SharedFrames, CapacitiesBeyondTheAddressSpaceAreRefused)
{
    for (std::uint64_t capacity : {std::uint64_t(0), kMaxFramePixelCapacity + 1}) {
        try {
            createSharedFrameBuffer(capacity);
            ADD_FAILURE() << capacity;
        } catch (const std::length_error &e) {
            EXPECT_STREQ(e.what(), "Shared frame buffer dimensions exceed address space");
        }
    }
    // The largest passes the size check; the system then refuses the block.
    try {
        // std::length_error is not a std::runtime_error, so the type caught tells a refusal by the
        // size check from one by the system.
        createSharedFrameBuffer(kMaxFramePixelCapacity);
        ADD_FAILURE();
    } catch (const std::length_error &) {
        ADD_FAILURE() << "refused by the size check";
    } catch (const std::runtime_error &e) {
        const std::string text = e.what();
        EXPECT_TRUE(text.rfind("Cannot create private shared frame buffer error=", 0) == 0 ||
                    text.rfind("Cannot map shared frame buffer error=", 0) == 0)
            << text;
    }
}

TEST(SharedFrames, ARingIsANewBlockOfTheUsersAloneAndGoesWithIt)
{
    auto frames = createSharedFrameBuffer(100);
    const std::string name = frames->name().toStdString();
    EXPECT_EQ(name.rfind("/FenrikPreviewFrame-", 0), 0u);
    EXPECT_EQ(name.size(), std::string("/FenrikPreviewFrame-").size() + 36);
    // Linux shows POSIX shared memory objects as files here, so stat can check the block's mode
    // and size.
    const std::string file = "/dev/shm" + name;
    struct stat info
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::uint64_t(info.st_size), frames->totalBytes());

    RingWorker worker(*frames);
    const FrameRingHeader &h = worker.header();
    EXPECT_EQ(h.ready, 1u);
    EXPECT_EQ(h.layoutVersion, 4u);
    EXPECT_EQ(h.pixelCapacity, 100u);
    EXPECT_EQ(h.totalBytes, frames->totalBytes());
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(worker.state(s), 0);

    // A block of that name already there is never taken over.
    int error = 0;
    bool failedToMap = false;
    EXPECT_EQ(SharedMemory::create(name, 1024, error, failedToMap), nullptr);
    EXPECT_EQ(error, EEXIST);
    EXPECT_NE(createSharedFrameBuffer(100)->name(), frames->name());

    // The worker still has the block mapped at this point; only the name has to be gone.
    frames.reset();
    EXPECT_NE(::stat(file.c_str(), &info), 0) << "the name goes with the ring";
}

TEST(SharedFrames, TheNewestImageNewerThanTheLastOneIsLeased)
{
    const auto frames = createSharedFrameBuffer(64);
    RingWorker worker(*frames);
    worker.publish(2, 7, 1, 4, 2);
    worker.publish(0, 9, 1, 4, 2);
    // Newer is strict: with 9 already shown, neither 7 nor 9 qualifies, and both stay published.
    EXPECT_EQ(frames->acquireLatestFrame(1, 9), nullptr);
    EXPECT_EQ(worker.state(0), 2);
    EXPECT_EQ(worker.state(2), 2);
    {
        const auto lease = frames->acquireLatestFrame(1, 5);
        ASSERT_NE(lease, nullptr);
        EXPECT_EQ(lease->slot(), 0);
        EXPECT_EQ(lease->metadata().renderId, 9u);
        // 4 x 2 gives 8 pixels, so index 7 below is the last one written.
        EXPECT_EQ(lease->metadata().pixelCount(64), 8u);
        EXPECT_FLOAT_EQ(static_cast<const float *>(lease->pixels())[7], 0.5f);
        EXPECT_EQ(worker.state(0), 3);
        // The older image is not freed by the lease; it stays published for the worker to reclaim.
        EXPECT_EQ(worker.state(2), 2);
    }
    EXPECT_EQ(worker.state(0), 0) << "a released lease frees its slot";
}

TEST(SharedFrames, OfEqualImagesTheLowerSlotIsTaken)
{
    const auto frames = createSharedFrameBuffer(64);
    RingWorker worker(*frames);
    // The higher slot is published first, so the result follows from slot index and not from
    // publishing order.
    worker.publish(2, 4, 1, 2, 2);
    worker.publish(1, 4, 1, 2, 2);
    const auto lease = frames->acquireLatestFrame(1, 0);
    ASSERT_NE(lease, nullptr);
    EXPECT_EQ(lease->slot(), 1);
}

TEST(SharedFrames, ImagesThatCanNeverBeShownAreFreed)
{
    const auto frames = createSharedFrameBuffer(64);
    RingWorker worker(*frames);
    // Generation 2 while the reader asks for 1: the result is null, not an exception, and the slot
    // is freed.
    worker.publish(0, 3, 2, 4, 2);
    EXPECT_EQ(frames->acquireLatestFrame(1, 0), nullptr);
    EXPECT_EQ(worker.state(0), 0) << "an image of another generation";

    // Larger than the ring, zero or negative sides, a bad interaction flag.
    struct Bad
    {
        std::int32_t width, height;
        std::uint32_t interacting;
    };
    // 9 x 8 is 72 pixels against a capacity of 64. -8 x -8 multiplies to exactly 64, so the sides
    // must be checked one by one and not just their product.
    for (const Bad &bad :
         {Bad{9, 8, 0}, Bad{0, 8, 0}, Bad{8, -1, 0}, Bad{-8, -8, 0}, Bad{2, 2, 2}}) {
        worker.publish(1, 5, 1, bad.width, bad.height, 0.5f, bad.interacting);
        try {
            frames->acquireLatestFrame(1, 0);
            ADD_FAILURE() << bad.width << " x " << bad.height;
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "Invalid shared frame metadata/dimensions");
        }
        // The slot is freed even though the call threw; otherwise a bad image would keep it
        // occupied.
        EXPECT_EQ(worker.state(1), 0);
    }
}

TEST(SharedFrames, TheWorkerNeverTouchesALeasedSlot)
{
    const auto frames = createSharedFrameBuffer(64);
    RingWorker worker(*frames);
    ASSERT_EQ(worker.render(1, 1), 0);
    ASSERT_EQ(worker.render(2, 1), 1);
    auto lease = frames->acquireLatestFrame(1, 0);
    ASSERT_NE(lease, nullptr);
    ASSERT_EQ(lease->slot(), 1);
    // Id 3 takes free slot 2, id 4 reclaims slot 0 from id 1, and the rest alternate between 2 and
    // 0. Six renders are enough to show that slot 1 is skipped each time it would be the oldest.
    for (std::uint64_t id = 3; id < 9; ++id)
        EXPECT_NE(worker.render(id, 1), 1) << id;
    EXPECT_EQ(lease->metadata().renderId, 2u);
    EXPECT_EQ(worker.state(1), 3);
    lease.reset();
    EXPECT_EQ(worker.state(1), 0);
}

TEST(SharedFrames, ALeaseKeepsTheRingAlive)
{
    auto frames = createSharedFrameBuffer(64);
    RingWorker worker(*frames);
    worker.render(1, 1);
    auto lease = frames->acquireLatestFrame(1, 0);
    ASSERT_NE(lease, nullptr);
    frames.reset();
    // The pointer belongs to the reader's mapping, not the worker's, so the lease itself has to
    // keep that mapping in place.
    EXPECT_FLOAT_EQ(static_cast<const float *>(lease->pixels())[0], 0.5f);
}

TEST(SharedFrames, SlotsOutsideTheRingAreRefused)
{
    const auto frames = createSharedFrameBuffer(64);
    // 3 is the first index past the end, as slots run from 0 to 2.
    for (std::int32_t slot : {-1, 3, 100}) {
        try {
            frames->slotPixels(slot);
            ADD_FAILURE() << slot;
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "Invalid shared frame slot");
        }
    }
}

TEST(SharedFrames, ANameRemovedEarlyLeavesTheRingUsable)
{
    const auto frames = createSharedFrameBuffer(64);
    RingWorker worker(*frames);
    // Has to follow the worker's construction, which opens the block by name. Removing the name
    // leaves existing mappings intact, so both sides can go on exchanging frames.
    frames->unlinkName();
    struct stat info
    {
    };
    EXPECT_NE(::stat(("/dev/shm" + frames->name().toStdString()).c_str(), &info), 0);
    worker.render(4, 1);
    EXPECT_NE(frames->acquireLatestFrame(1, 0), nullptr);
}

} // namespace
