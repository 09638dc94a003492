/*
 * Creates or opens a named POSIX shared memory block and maps it whole, with one object holding
 * the descriptor, the mapping and, for a creator, the name. Opening with or without the owner
 * check runs through openMapping(), which tests the block before it maps it. Both ways wrap the
 * descriptor in the object as soon as they have one, so a later failure only has to return: the
 * destructor releases what was acquired so far.
 */
#include "SharedMemory.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

SharedMemory::SharedMemory(std::string name, int fd, void *data, std::uint64_t size, bool owner)
    : m_name(std::move(name)), m_fd(fd), m_data(data), m_size(size), m_owner(owner)
{
}

SharedMemory::~SharedMemory()
{
    if (m_data)
        ::munmap(m_data, std::size_t(m_size));
    if (m_fd >= 0)
        ::close(m_fd);
    unlinkName();
}

std::unique_ptr<SharedMemory> SharedMemory::create(const std::string &name, std::uint64_t size,
                                                   int &error, bool &failedToMap)
{
    error = 0;
    failedToMap = false;
    // The size has to fit off_t for ftruncate and size_t for mmap, and mmap refuses a length of
    // zero.
    if (size == 0 || size > std::uint64_t(std::numeric_limits<off_t>::max()) ||
        size > std::numeric_limits<std::size_t>::max()) {
        error = EINVAL;
        return nullptr;
    }
    // O_EXCL: a block is always new, never one somebody prepared under the name.
    const int fd = ::shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    // From here on the object owns the descriptor and the name.
    std::unique_ptr<SharedMemory> block(new SharedMemory(name, fd, nullptr, 0, true));
    // The umask may have cleared bits of the mode given to shm_open, so fchmod sets it exactly. A
    // new block has length zero until ftruncate extends it.
    if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, off_t(size)) != 0) {
        // Copied before the return, since the destructor's own system calls may change errno.
        error = errno;
        return nullptr;
    }
    void *data = ::mmap(nullptr, std::size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        error = errno;
        failedToMap = true;
        return nullptr;
    }
    // Set only after success: MAP_FAILED is not null, so the destructor would try to unmap it.
    block->m_data = data;
    block->m_size = size;
    return block;
}

std::unique_ptr<SharedMemory> SharedMemory::open(const std::string &name, int &error)
{
    return openMapping(name, 0, false, error);
}

std::unique_ptr<SharedMemory> SharedMemory::openPrivate(const std::string &name,
                                                        std::uint64_t minSize, int &error)
{
    return openMapping(name, minSize, true, error);
}

std::unique_ptr<SharedMemory> SharedMemory::openMapping(const std::string &name,
                                                        std::uint64_t minSize, bool ownerOnly,
                                                        int &error)
{
    error = 0;
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC | (ownerOnly ? O_NOFOLLOW : 0), 0);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    std::unique_ptr<SharedMemory> block(new SharedMemory(name, fd, nullptr, 0, false));
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0) {
        error = errno;
        return nullptr;
    }
    // Checked on the open descriptor, so the answer holds for the very block mapped below. 077
    // covers group and others: mode 0600 passes, 0640 is refused.
    if (ownerOnly &&
        (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0 || !S_ISREG(info.st_mode))) {
        error = EACCES;
        return nullptr;
    }
    if (info.st_size <= 0 || std::uint64_t(info.st_size) < minSize) {
        error = EINVAL;
        return nullptr;
    }
    void *data =
        ::mmap(nullptr, std::size_t(info.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        error = errno;
        return nullptr;
    }
    block->m_data = data;
    block->m_size = std::uint64_t(info.st_size);
    return block;
}

void SharedMemory::unlinkName()
{
    if (!m_owner)
        return;
    // Cleared first, so a later call or the destructor cannot remove a block that has since taken
    // the same name.
    m_owner = false;
    ::shm_unlink(m_name.c_str());
}
