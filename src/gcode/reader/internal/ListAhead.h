#pragma once

#include "GcodeText.h"

#include <platform/LargePages.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <optional>
#include <vector>

namespace GcodeText {

// Room for a list that a read fills mostly at its end, claimed while the text is still being
// read: from the share of the text read and the list's length it would have so far, the final
// length is projected, and the list reserved for it on large pages that a thread of its own
// touches while the read goes on. The first touch of fresh memory, on some systems slower
// than filling it, so overlaps the reading instead of following it. A projection beyond the
// room claims new room; a list that ends shorter keeps its room, which a small margin bounds.
// Rooms below 64 MB are not touched on a thread: their first touch costs little.
//
// Before settle() the list takes elements only up to writable(); one thread.
template <typename T> class ListAhead
{
public:
    // `totalBytes`: the size of the text; not positive: nothing is projected. `minBytes`: the
    // smallest room claimed.
    ListAhead(std::vector<T> &list, std::int64_t totalBytes,
              std::size_t minBytes = std::size_t(64) << 20)
        : m_list(list), m_total(totalBytes), m_minBytes(minBytes)
    {
        // A projection needs some text read: never at its first byte. Moves read before it
        // wait beside the room it claims.
        m_next = m_total > 0 ? std::max<std::int64_t>(m_total / 16, 1) : INT64_MAX;
    }

    // `bytes` of the text read, with `length` elements for the list so far.
    void progress(std::int64_t bytes, std::size_t length)
    {
        if (bytes >= m_next)
            project(bytes, length);
    }

    // Claims room for `length` elements now in place of the list's room, as a projection
    // would, keeping the elements it holds; less than the smallest room, or than the list's
    // length, claims nothing.
    void claim(std::size_t length)
    {
        if (length * sizeof(T) < m_minBytes || length == m_list.capacity() ||
            length < m_list.size())
            return;
        if (m_touch) {
            m_touch->stop();
            m_touch.reset();
        }
        try {
            if (m_list.empty()) {
                // The old room goes before the new one is taken.
                std::vector<T>().swap(m_list);
                m_list.reserve(length);
            } else {
                std::vector<T> room;
                room.reserve(length);
                std::move(m_list.begin(), m_list.end(), std::back_inserter(room));
                m_list.swap(room);
            }
        } catch (const std::bad_alloc &) {
            // The read goes on without room ahead; the list grows as the read finds it.
            m_next = INT64_MAX;
            return;
        }
        m_claimed = true;
        m_touchFrom = m_list.size() * sizeof(T);
        m_touched = m_touchFrom;
        char *const data = reinterpret_cast<char *>(m_list.data());
        const std::size_t bytes = length * sizeof(T);
        if (bytes - m_touchFrom < kTouchBytes)
            return;
        LargePages::advise(data + m_touchFrom, bytes - m_touchFrom);
        m_touch.emplace(data + m_touchFrom, bytes - m_touchFrom);
    }

    // Stops the touching thread: the list may take elements up to its room from now on, its
    // writes touching the rest. For a reader whose elements wait elsewhere, holding memory,
    // while the thread lags behind.
    void stopTouching()
    {
        if (!m_touch)
            return;
        m_touched = m_touchFrom + m_touch->stop();
        m_touch.reset();
    }

    // How long the list may grow before settle(): as far as the room claimed is touched.
    std::size_t writable() const
    {
        if (!m_touch)
            return m_list.capacity();
        return std::min(m_list.capacity(), (m_touchFrom + m_touch->reached()) / sizeof(T));
    }

    // Before the list is written, with its final `length`: stops the touching, touches what
    // the list will use of the rest in parallel and gives back the pages it will not use.
    void settle(std::size_t length)
    {
        m_next = INT64_MAX;
        stopTouching();
        if (!m_claimed || length > m_list.capacity())
            return;
        char *const data = reinterpret_cast<char *>(m_list.data());
        const std::size_t used = length * sizeof(T);
        // Elements written after the touching stopped lie beyond what it touched.
        const std::size_t touched = std::max(m_touched, m_list.size() * sizeof(T));
        if (touched < used)
            LargePages::prefault(data + touched, used - touched);
        LargePages::release(data + used, m_list.capacity() * sizeof(T) - used);
    }

private:
    static constexpr std::int64_t kChecks = 32;
    static constexpr std::size_t kTouchBytes = std::size_t(64) << 20;
    static constexpr double kMargin = 1.0 / 64;

    void project(std::int64_t bytes, std::size_t length)
    {
        m_next = bytes + std::max<std::int64_t>(m_total / kChecks, 1);
        const double projected = double(length) * double(m_total) / double(bytes);
        const double capacity = double(m_list.capacity());
        // A projection below the room claims new room only while the text's first half is
        // read: later, touching it again would not end before the read does.
        // Nor once the list holds elements: they would be copied into the new room, with both
        // rooms held meanwhile.
        if (projected <= capacity && (bytes > m_total / 2 || !m_list.empty() ||
                                      projected * (1.0 + 2.0 / kChecks) > capacity))
            return;
        // Never more than the largest list of the type: a projection is no reason to fail.
        // The margin is held as long as the list is: a sixty-fourth, as the projection of an
        // even text is closer than that from its sixteenth on, and the checks every
        // thirty-second claim anew where the text grows denser.
        claim(std::size_t(
            std::min(projected * (1.0 + kMargin) + 1024, double(m_list.max_size()) / 2)));
    }

    std::vector<T> &m_list;
    std::int64_t m_total;
    std::size_t m_minBytes;
    std::int64_t m_next;
    std::optional<LargePages::BackgroundTouch> m_touch;
    // Where the touching started: the elements the list held when the room was claimed end
    // there. How far it got once stopped.
    std::size_t m_touchFrom = 0;
    std::size_t m_touched = 0;
    bool m_claimed = false;
};

} // namespace GcodeText
