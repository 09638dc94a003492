/*
 * Checks the life of a named shared memory block from creation to the removal of its name. Creator
 * and peer are two mappings of the same memory in one process, and the name is watched from
 * outside as a file in /dev/shm. The name belongs to the creator: it goes with unlinkName or with
 * the creator's block, while existing mappings live on.
 */
#include <platform/SharedMemory.h>

#include <QUuid>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The leading slash is the portable form of a POSIX shared memory name. The UUID keeps parallel
// runs and leftovers of a broken run from colliding, which would make create fail with EEXIST.
std::string freshName()
{
    return "/FenrikSharedMemoryTest-" +
           QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

bool nameExists(const std::string &name)
{
    struct stat info
    {
    };
    return ::stat(("/dev/shm" + name).c_str(), &info) == 0;
}

TEST(SharedMemory, ABlockIsNewTheUsersAloneAndSharedByName)
{
    const std::string name = freshName();
    int error = 0;
    bool failedToMap = false;
    auto block = SharedMemory::create(name, 4096, error, failedToMap);
    ASSERT_NE(block, nullptr) << error;
    struct stat info
    {
    };
    ASSERT_EQ(::stat(("/dev/shm" + name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(block->size(), 4096u);
    // Byte 4095 is the last of 4096, so this shows that the whole size is mapped and starts as
    // zeros.
    EXPECT_EQ(static_cast<const unsigned char *>(block->data())[4095], 0);

    auto peer = SharedMemory::open(name, error);
    ASSERT_NE(peer, nullptr) << error;
    EXPECT_EQ(peer->size(), 4096u);
    std::memcpy(peer->data(), "frame", 5);
    EXPECT_EQ(std::memcmp(block->data(), "frame", 5), 0);

    EXPECT_EQ(SharedMemory::create(name, 4096, error, failedToMap), nullptr);
    EXPECT_EQ(error, EEXIST);
    EXPECT_FALSE(failedToMap);

    // The peer's end never removes the name; the creator's does.
    peer.reset();
    EXPECT_TRUE(nameExists(name));
    block->unlinkName();
    EXPECT_FALSE(nameExists(name));
    EXPECT_EQ(std::memcmp(block->data(), "frame", 5), 0) << "the mapping stays";
    EXPECT_EQ(SharedMemory::open(name, error), nullptr);
    EXPECT_EQ(error, ENOENT);
}

TEST(SharedMemory, AFailedCreationLeavesNoName)
{
    const std::string name = freshName();
    int error = 0;
    bool failedToMap = false;
    EXPECT_EQ(SharedMemory::create(name, 0, error, failedToMap), nullptr);
    EXPECT_EQ(error, EINVAL);
    EXPECT_EQ(SharedMemory::create(name, std::uint64_t(1) << 62, error, failedToMap), nullptr);
    // Which step refuses 2^62 bytes depends on the system, so no particular error is expected.
    EXPECT_NE(error, 0);
    EXPECT_FALSE(nameExists(name));
}

TEST(SharedMemory, TheNameGoesWithTheCreator)
{
    const std::string name = freshName();
    int error = 0;
    bool failedToMap = false;
    SharedMemory::create(name, 64, error, failedToMap).reset();
    EXPECT_FALSE(nameExists(name));
}

} // namespace
