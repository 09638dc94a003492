#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A named block of shared memory that another process of the same user maps by its name
// (POSIX shared memory: the name is one path component with a leading slash). The creator's
// block is new and the user's alone (mode 0600, never an existing one); its name is removed at
// destruction, or earlier with unlinkName() once the peer has it open. The mapping lives as
// long as the object. Not thread-safe; the memory itself is shared as the caller arranges.
class SharedMemory
{
public:
    ~SharedMemory();
    SharedMemory(const SharedMemory &) = delete;
    SharedMemory &operator=(const SharedMemory &) = delete;

    // Creates and maps `size` zero bytes under `name`. Null with `error` the errno value
    // (EEXIST when the name is taken) on failure; `failedToMap` tells a failed mmap from a
    // failed creation.
    static std::unique_ptr<SharedMemory> create(const std::string &name, std::uint64_t size,
                                                int &error, bool &failedToMap);
    // Maps an existing block whole, read-write; its size is what the system says. Null with
    // `error` on failure.
    static std::unique_ptr<SharedMemory> open(const std::string &name, int &error);
    // open() for a block a peer says it made for us: refused (EACCES) unless it belongs to
    // this user with no access for anyone else, and (EINVAL) unless it holds at least
    // `minSize` bytes, checked before mapping so a short block cannot fault on access.
    static std::unique_ptr<SharedMemory> openPrivate(const std::string &name, std::uint64_t minSize,
                                                     int &error);

    void *data() const { return m_data; }
    std::uint64_t size() const { return m_size; }
    const std::string &name() const { return m_name; }
    // Removes the name (a creator's only); the mapping stays. Safe to call twice.
    void unlinkName();

private:
    static std::unique_ptr<SharedMemory> openMapping(const std::string &name, std::uint64_t minSize,
                                                     bool ownerOnly, int &error);
    SharedMemory(std::string name, int fd, void *data, std::uint64_t size, bool owner);

    std::string m_name;
    int m_fd = -1;
    void *m_data = nullptr;
    std::uint64_t m_size = 0;
    bool m_owner = false;
};
