/*
 * Checks the worker's end of the shared frame ring against the program's end, with both in one
 * process. createSharedFrameBuffer makes the block, and WorkerFrameBuffer::open attaches to it by
 * name and pixel capacity. A slot runs from acquireSlot to either publish or giveBack, and a lease
 * on the program's side keeps a published slot out of the worker's reach. The refusals of open are
 * compared as text, with the system's error number where there is one.
 */
#include <shadehost/internal/WorkerFrameBuffer.h>

#include <stocksim/worker_ipc/SharedFrames.h>

#include <gtest/gtest.h>

#include <QUuid>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace {

using namespace stocksim::worker_ipc;

// A ring that does open is dropped again at once; "opened" matches none of the expected messages,
// so a missing refusal fails the test.
std::string openFailure(const QString &name, std::int64_t capacity)
{
    try {
        WorkerFrameBuffer::open(name, capacity);
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    return "opened";
}

FrameMetadata frame(std::uint64_t sequence)
{
    // Four pixels, which fits the smallest ring used here; only renderId differs between frames,
    // and it decides which one is older.
    FrameMetadata m;
    m.renderId = sequence;
    m.generation = 1;
    m.width = 2;
    m.height = 2;
    return m;
}

TEST(WorkerFrameBuffer, FillsFreeSlotsThenReclaimsTheOldestPublished)
{
    const auto ring = createSharedFrameBuffer(16);
    const auto frames = WorkerFrameBuffer::open(ring->name(), 16);
    for (std::int32_t expected : {0, 1, 2}) {
        const std::int32_t slot = frames->acquireSlot();
        ASSERT_EQ(slot, expected);
        // Numbers fall as slots rise, so that reclaiming by age and reclaiming by slot index give
        // different answers.
        frames->publish(slot, frame(std::uint64_t(10 + 2 - slot)));
    }
    // Sequences 12, 11, 10 in slots 0, 1, 2: the smallest goes first.
    EXPECT_EQ(frames->acquireSlot(), 2);
    // Slot 2 now holds 13, the newest, which leaves 11 in slot 1 as the oldest.
    frames->publish(2, frame(13));
    EXPECT_EQ(frames->acquireSlot(), 1);
    frames->giveBack(1);

    // The program reads the newest; the worker never touches a slot being read.
    const auto lease = ring->acquireLatestFrame(1, 0);
    ASSERT_TRUE(lease);
    EXPECT_EQ(lease->metadata().renderId, 13u);
    // Slot 1 was given back and is free, so it goes first; slot 0 with frame 12 is reclaimed next.
    // Slot 2 is under the lease, so the third call finds nothing and returns -1 instead of
    // waiting.
    EXPECT_EQ(frames->acquireSlot(), 1);
    EXPECT_EQ(frames->acquireSlot(), 0);
    EXPECT_EQ(frames->acquireSlot(), -1);
}

TEST(WorkerFrameBuffer, PublishingNeedsTheSlotStillOwned)
{
    const auto ring = createSharedFrameBuffer(4);
    const auto frames = WorkerFrameBuffer::open(ring->name(), 4);
    const std::int32_t slot = frames->acquireSlot();
    // Giving the slot back ends the ownership, so the publish that follows must throw although the
    // index itself is valid.
    frames->giveBack(slot);
    EXPECT_THROW(frames->publish(slot, frame(1)), std::runtime_error);
}

TEST(WorkerFrameBuffer, RefusesRingsThatAreNotTheProgramsOwn)
{
    const auto ring = createSharedFrameBuffer(16);
    // 15 pixels lay out as 16 do; the header still tells them apart.
    EXPECT_EQ(openFailure(ring->name(), 15), "Shared frame buffer layout/length mismatch");
    // 17 need a longer block than there is: refused before mapping.
    EXPECT_EQ(openFailure(ring->name(), 17), "Cannot open shared frame buffer error=22");
    EXPECT_EQ(openFailure(ring->name(), 0), "Shared frame buffer dimensions exceed address space");
    // Names of other blocks are not even looked up.
    EXPECT_EQ(openFailure(QStringLiteral("/someone-elses-block"), 16),
              "Cannot open shared frame buffer error=22");
    // Well formed, so it passes the name check and reaches the lookup, which fails with ENOENT (2)
    // rather than EINVAL (22).
    const QString missing =
        QStringLiteral("/FenrikPreviewFrame-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_EQ(openFailure(missing, 16), "Cannot open shared frame buffer error=2");

    // A block others may read, and one shorter than its layout, are refused before mapping.
    const QString loose =
        QStringLiteral("/FenrikPreviewFrame-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const int fd = ::shm_open(loose.toLatin1().constData(), O_CREAT | O_EXCL | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    // The length is right at this point, so the mode 0644 is the only thing left to refuse,
    // reported as EACCES (13).
    ASSERT_EQ(::ftruncate(fd, off_t(frameRingTotalBytes(16))), 0);
    ASSERT_EQ(::fchmod(fd, 0644), 0);
    EXPECT_EQ(openFailure(loose, 16), "Cannot open shared frame buffer error=13");
    // The private mode is restored first, which leaves the short length as the sole reason for the
    // next refusal.
    ASSERT_EQ(::fchmod(fd, 0600), 0);
    ASSERT_EQ(::ftruncate(fd, 900), 0);
    EXPECT_EQ(openFailure(loose, 16), "Cannot open shared frame buffer error=22");
    ::close(fd);
    ::shm_unlink(loose.toLatin1().constData());
}

TEST(WorkerFrameBuffer, RingNamesAreThePrograms)
{
    EXPECT_TRUE(isFrameRingName(
        QStringLiteral("/FenrikPreviewFrame-0123abcd-0123-4567-89ab-0123456789ab")));
    // In turn: no leading slash, a further path component, dots and slashes in place of the
    // identifier, and no identifier at all.
    for (const char *name : {"FenrikPreviewFrame-0123abcd-0123-4567-89ab-0123456789ab",
                             "/FenrikPreviewFrame-0123abcd-0123-4567-89ab-0123456789ab/x",
                             "/FenrikPreviewFrame-../../etc", "/FenrikPreviewFrame-"})
        EXPECT_FALSE(isFrameRingName(QString::fromLatin1(name))) << name;
}

} // namespace
