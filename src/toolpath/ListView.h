#pragma once

#include "ToolpathError.h"

#include <cstddef>
#include <vector>

namespace toolpath {

// A read-only view of one list owned elsewhere (a toolpath channel, a mesh's positions, a test's
// vector); the owner keeps it alive while the view is used. at() checks the index, so a list
// shorter than the positions it goes with fails where an entry is missing.
template <typename T> class ListView
{
public:
    ListView() = default;
    ListView(const T *data, std::size_t size) : m_data(data), m_size(size) {}
    ListView(const std::vector<T> &list) : m_data(list.data()), m_size(list.size()) {}

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const T *data() const { return m_data; }
    const T &operator[](std::size_t i) const { return m_data[i]; }
    const T &at(std::size_t i) const
    {
        if (i >= m_size)
            throw ToolpathError("invalid vector subscript");
        return m_data[i];
    }

private:
    const T *m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace toolpath
