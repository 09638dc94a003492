/*
 * Stores scanned motion segments as parallel compressed lists and rebuilds each segment exactly on
 * read. Appending encodes a segment against the one before it, so segments go in one at a time and
 * in order. Random access restarts from the line kept for the segment's block and adds up steps,
 * while the iterator decodes its first segment that way and then carries line, run and far-step
 * positions forward. Rotary changes start as a sparse list and switch once to one value per
 * segment, and an empty index list beside a filled value list marks that second form.
 */
#include "GcodeMotionSegments.h"

#include "internal/GcodeText.h"

#include <platform/LargePages.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool sameFeed(float a, float b)
{
    // Bit for bit: the feed read back must be the one appended, -0 and NaN included.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A rapid's feed: +0 alone, so that -0 reads back as it was appended.
bool rapidFeed(float feed)
{
    return sameFeed(feed, 0.0f);
}

} // namespace

void GcodeMotionSegments::push_back(const GcodeMotionSegment &segment)
{
    const std::size_t index = m_distances.size();
    // Indices are kept in 32 bits: the reader refuses a program whose lines 32 bits do not
    // count, and the scan keeps no more segments than that.
    if (index >= UINT32_MAX)
        return;
    if (index % kBlock == 0)
        m_blockLines.push_back(segment.line);
    // Taken in 64 bits, so that the difference of two 32-bit lines cannot overflow.
    const std::int64_t step = index == 0 ? std::int64_t(segment.line)
                                         : std::int64_t(segment.line) - std::int64_t(m_lastLine);
    LargePages::growWhenFull(m_distances);
    LargePages::growWhenFull(m_lineSteps);
    const bool rapid = rapidFeed(segment.feed);
    const std::uint8_t mark = rapid ? kRapid : 0;
    if (step >= 0 && step < kFarStep) {
        m_lineSteps.push_back(std::uint8_t(step) | mark);
    } else {
        m_lineSteps.push_back(kFarStep | mark);
        m_farIndices.push_back(std::uint32_t(index));
        m_farLines.push_back(segment.line);
    }
    // Must come before the rotary part: rotaryForEverySegment() sizes its list by m_distances and
    // has to count this segment too.
    m_distances.push_back(segment.distance);
    // Feeds 500, 0, 500, 800 at indices 0 to 3 give two runs, starting at 0 and 3.
    if (!rapid && (m_runFeeds.empty() || !sameFeed(m_runFeeds.back(), segment.feed))) {
        m_runStarts.push_back(std::uint32_t(index));
        m_runFeeds.push_back(segment.feed);
    }
    // Compared as bits, so that a change of -0 is stored and reads back as -0.
    std::uint32_t rotaryBits = 0;
    std::memcpy(&rotaryBits, &segment.rotaryDegrees, sizeof rotaryBits);
    // Once the list holds one change per segment, zeros are appended too, or later positions would
    // shift.
    if (!m_rotary.empty() && m_rotaryTurns.empty()) {
        LargePages::growWhenFull(m_rotary);
        m_rotary.push_back(segment.rotaryDegrees);
    } else if (rotaryBits != 0) {
        // A program that turns only late keeps no zeros for the segments before.
        if (m_rotary.empty())
            m_rotaryFrom = index;
        // If every segment from the first turn on turns, the switch below comes at the 257th: 2 *
        // 257 = 514 exceeds 257 + 256 = 513.
        m_rotaryTurns.push_back(std::uint32_t(index));
        m_rotary.push_back(segment.rotaryDegrees);
        // A turn kept with its segment takes twice what a change of every segment takes; a
        // block's worth more keeps a program that turns often from the first at one list.
        if (2 * m_rotaryTurns.size() > index + 1 - m_rotaryFrom + kBlock)
            rotaryForEverySegment();
    }
    m_lastLine = segment.line;
}

void GcodeMotionSegments::rotaryForEverySegment()
{
    const std::size_t count = m_distances.size() - m_rotaryFrom;
    std::vector<float> every;
    LargePages::reserve(every, std::max(m_distances.capacity() - m_rotaryFrom, count),
                                   false);
    every.resize(count, 0.0f);
    // Entry k of both lists belongs to the same segment; segments not listed keep the 0 from the
    // resize.
    for (std::size_t k = 0; k < m_rotaryTurns.size(); ++k)
        every[m_rotaryTurns[k] - m_rotaryFrom] = m_rotary[k];
    m_rotary.swap(every);
    // Swapping with an empty vector drops the contents and the memory, and the emptiness tells
    // push_back() and rotaryAt() which form is in force.
    std::vector<std::uint32_t>().swap(m_rotaryTurns);
}

float GcodeMotionSegments::rotaryAt(std::size_t index) const
{
    if (m_rotary.empty() || index < m_rotaryFrom)
        return 0.0f;
    if (m_rotaryTurns.empty())
        return m_rotary[index - m_rotaryFrom];
    const auto found = std::lower_bound(m_rotaryTurns.begin(), m_rotaryTurns.end(), index);
    return found != m_rotaryTurns.end() && *found == index
               ? m_rotary[std::size_t(found - m_rotaryTurns.begin())]
               : 0.0f;
}

void GcodeMotionSegments::reserve(std::size_t count)
{
    LargePages::reserve(m_distances, count, false);
    LargePages::reserve(m_lineSteps, count, false);
    m_blockLines.reserve(count / kBlock + 1);
}

void GcodeMotionSegments::clear()
{
    *this = GcodeMotionSegments();
}

namespace {

template <typename T> std::size_t roomBytes(const std::vector<T> &list)
{
    return list.capacity() * sizeof(T);
}

// With 800 elements, 100 spare places stay and 101 are given back.
template <typename T> void trimmed(std::vector<T> &list)
{
    if (list.capacity() - list.size() > list.size() / 8)
        list.shrink_to_fit();
}

} // namespace

void GcodeMotionSegments::trim()
{
    // The limit applies to the room of the six lists together, not to each.
    constexpr std::size_t kTrimmedBytes = std::size_t(1) << 20;
    if (roomBytes(m_distances) + roomBytes(m_lineSteps) + roomBytes(m_rotary) +
            roomBytes(m_rotaryTurns) + roomBytes(m_runStarts) + roomBytes(m_runFeeds) >=
        kTrimmedBytes)
        return;
    trimmed(m_distances);
    trimmed(m_lineSteps);
    trimmed(m_rotary);
    trimmed(m_rotaryTurns);
    trimmed(m_runStarts);
    trimmed(m_runFeeds);
}

// The last run starting at or before `index`. A rapid gets the run around it, which feedOf() then
// ignores.
std::size_t GcodeMotionSegments::runOf(std::size_t index) const
{
    const std::size_t after = std::size_t(
        std::upper_bound(m_runStarts.begin(), m_runStarts.end(), index) - m_runStarts.begin());
    // Rapids before the first cut belong to no run.
    return after > 0 ? after - 1 : 0;
}

// The mark is tested first because a list of rapids alone has no runs to index.
float GcodeMotionSegments::feedOf(std::uint8_t step, std::size_t run) const
{
    return step & kRapid ? 0.0f : m_runFeeds[run];
}

// Valid only for an index whose step is kFarStep; the search result is used without a check for a
// match.
std::int32_t GcodeMotionSegments::farLine(std::size_t index) const
{
    const auto found = std::lower_bound(m_farIndices.begin(), m_farIndices.end(), index);
    return m_farLines[std::size_t(found - m_farIndices.begin())];
}

GcodeMotionSegment GcodeMotionSegments::operator[](std::size_t index) const
{
    // Index 600 starts from block 2, segment 512, and adds the steps of 513 to 600. A far step on
    // the way replaces the sum with its own line.
    const std::size_t first = index - index % kBlock;
    std::int32_t line = m_blockLines[first / kBlock];
    for (std::size_t i = first + 1; i <= index; ++i) {
        const std::uint8_t step = m_lineSteps[i] & kStepBits;
        line = step == kFarStep ? farLine(i) : line + step;
    }
    GcodeMotionSegment segment;
    segment.line = line;
    segment.distance = m_distances[index];
    segment.rotaryDegrees = rotaryAt(index);
    segment.feed = feedOf(m_lineSteps[index], runOf(index));
    return segment;
}

GcodeMotionSegments::const_iterator::const_iterator(const GcodeMotionSegments &list,
                                                    std::size_t index)
    : m_list(&list), m_index(index)
{
    // The end iterator decodes nothing; only its index counts, in comparisons.
    if (m_index >= list.size())
        return;
    m_value = list[index];
    m_run = list.runOf(index);
    m_far =
        std::size_t(std::lower_bound(list.m_farIndices.begin(), list.m_farIndices.end(), index) -
                    list.m_farIndices.begin());
    // The line of this segment is already decoded, so its own far entry is passed over; otherwise
    // the next far step would take the wrong line.
    if (m_far < list.m_farIndices.size() && list.m_farIndices[m_far] == index)
        ++m_far;
}

GcodeMotionSegments::const_iterator &GcodeMotionSegments::const_iterator::operator++()
{
    ++m_index;
    if (m_index < m_list->size())
        load();
    return *this;
}

// Relies on m_value still holding the previous segment, as its line is the base for the step, so
// segments cannot be left out.
void GcodeMotionSegments::const_iterator::load()
{
    const GcodeMotionSegments &list = *m_list;
    const std::uint8_t marked = list.m_lineSteps[m_index];
    const std::uint8_t step = marked & kStepBits;
    if (step == kFarStep)
        m_value.line = list.m_farLines[m_far++];
    else
        m_value.line += step;
    m_value.distance = list.m_distances[m_index];
    m_value.rotaryDegrees = list.rotaryAt(m_index);
    // Before the first cut m_run is already 0, the run that cut will open, so only later runs need
    // an advance.
    while (m_run + 1 < list.m_runStarts.size() && list.m_runStarts[m_run + 1] <= m_index)
        ++m_run;
    m_value.feed = list.feedOf(marked, m_run);
}
