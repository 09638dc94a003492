#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

// One scanned line that moves, for the time estimate.
struct GcodeMotionSegment
{
    // 1-based source line.
    std::int32_t line = 0;
    // Straight distance from the previous position, mm.
    float distance = 0;
    // Absolute change of A, degrees.
    float rotaryDegrees = 0;
    // mm/min; 0 for a rapid move.
    float feed = 0;
};

// The motion segments of a scan in order, packed: a dense program has one per line, and the
// viewer keeps them for every estimate after the load. A segment keeps its distance and its
// step from the line before, marked where it is a rapid (a feed of +0); the feeds of the
// others are kept once per run of one feed, the rapids between them no break in it (a program
// rapids between most of its cuts), rotary changes with the
// segments that turn while few do (a mill-turn program indexes A now and then), one for each
// segment from the first that turns once that is smaller. Reads give back each segment as it
// was appended.
// One thread.
class GcodeMotionSegments
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = GcodeMotionSegment;
        using difference_type = std::ptrdiff_t;
        using pointer = const GcodeMotionSegment *;
        using reference = const GcodeMotionSegment &;

        reference operator*() const { return m_value; }
        pointer operator->() const { return &m_value; }
        const_iterator &operator++();
        bool operator==(const const_iterator &other) const { return m_index == other.m_index; }
        bool operator!=(const const_iterator &other) const { return m_index != other.m_index; }

    private:
        friend class GcodeMotionSegments;
        const_iterator(const GcodeMotionSegments &list, std::size_t index);
        void load();

        const GcodeMotionSegments *m_list = nullptr;
        std::size_t m_index = 0;
        std::size_t m_run = 0;
        std::size_t m_far = 0;
        GcodeMotionSegment m_value;
    };

    void push_back(const GcodeMotionSegment &segment);
    // Room for `count` segments of the common kind (a line step below 127, no new feed).
    void reserve(std::size_t count);
    // Forgets the segments and gives their memory back.
    void clear();
    // Gives back the room past the segments where it is more than an eighth of them, in a
    // list of less than a megabyte: a small program holds little more than its moves beside
    // them, while a large one would hold the copy beside the room of its moves.
    void trim();

    std::size_t size() const { return m_distances.size(); }
    bool empty() const { return m_distances.empty(); }
    // Segments the room holds without growing.
    std::size_t capacity() const { return m_distances.capacity(); }
    // The segment at `index` (< size()); a walk of at most a block of line steps.
    GcodeMotionSegment operator[](std::size_t index) const;
    GcodeMotionSegment back() const { return (*this)[size() - 1]; }

    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, size()); }

private:
    // A step this large or larger is kept as the line itself.
    static constexpr std::uint8_t kFarStep = 127;
    // The bits of a line step, beside the mark of a rapid.
    static constexpr std::uint8_t kStepBits = 127;
    static constexpr std::uint8_t kRapid = 128;
    // Every block of this many segments keeps the line of its first.
    static constexpr std::size_t kBlock = 256;

    std::size_t runOf(std::size_t index) const;
    // The feed of a segment of line step `step` (as kept, marked) in run `run`.
    float feedOf(std::uint8_t step, std::size_t run) const;
    float rotaryAt(std::size_t index) const;
    // The turns kept with their segments become one change per segment from the first.
    void rotaryForEverySegment();
    std::int32_t farLine(std::size_t index) const;

    std::vector<float> m_distances;
    std::vector<std::uint8_t> m_lineSteps;
    // The line of segment k * kBlock.
    std::vector<std::int32_t> m_blockLines;
    // Segments whose step is kFarStep, with their lines, ascending. Indices in 32 bits: a
    // segment is a line, and lines count in 32 bits.
    std::vector<std::uint32_t> m_farIndices;
    std::vector<std::int32_t> m_farLines;
    // Runs of one feed among the segments that are no rapids: the first segment of each,
    // ascending, and the feed.
    std::vector<std::uint32_t> m_runStarts;
    std::vector<float> m_runFeeds;
    // Empty until a segment turns A (any change but +0). Then, while m_rotaryTurns is not
    // empty, the changes of the segments it lists, ascending; after, one change per segment
    // from m_rotaryFrom on.
    std::vector<float> m_rotary;
    std::vector<std::uint32_t> m_rotaryTurns;
    std::size_t m_rotaryFrom = 0;
    std::int32_t m_lastLine = 0;
};
