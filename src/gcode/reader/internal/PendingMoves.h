#pragma once

#include "CncSteps.h"
#include "GcodeText.h"
#include "ProgramLine.h"

#include "../CNC.h"
#include "../../internal/GcodeKeys.h"
#include "../../text/GcodeError.h"

#include <platform/LargePages.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace gcode {

// The moves of a read as they come, made into the CNC's moves in blocks, as far as the room
// claimed for them allows, and at the end: the list never copies itself as it grows. A move
// keeps its end point and line; what runs of moves share (angles, tool, toolpath, power,
// motion, flags) is kept once per run, so the list holds a fraction of the finished moves'
// memory until then. Moves made during the read keep their points as read: the placement on
// the stock is known only at the end (a later record or the extent may change it), and a
// point placed twice would not be the point placed once.
class PendingMoves
{
public:
    struct State
    {
        Point angles{};
        // Line of the first move of the state; a move stores its line as an offset from it.
        std::uint32_t firstLine = 0;
        std::int32_t tool = 0;
        std::int32_t toolpath = 0;
        float power = 0;
        // A CncMotion.
        std::uint8_t command = 0;
        std::uint8_t flags = 0;

        bool sharedWith(const State &other) const
        {
            return angles == other.angles && tool == other.tool && toolpath == other.toolpath &&
                   power == other.power && command == other.command && flags == other.flags;
        }
    };
    enum Flag : std::uint8_t
    {
        LaserMode = 1,
        LaserOn = 2,
        RotaryToolpath = 4,
        Machine = 8
    };

    // What a move waiting to be made takes, beside its run's state.
    static constexpr std::size_t waitingBytes() { return sizeof(Record); }
    // Moves made so far, the last ones of the list.
    std::size_t made() const { return m_made; }
    // Moves pushed, made ones included.
    std::size_t size() const { return m_size; }
    // Blocks of moves not made yet, the one filling included.
    std::size_t waitingBlocks() const { return m_blocks.size(); }

    // Index of the next state: states from it on belong to moves pushed from now on.
    std::size_t startRun()
    {
        m_reusable = m_states.size();
        return m_reusable;
    }
    // Sets the rotary toolpath flag on the states from index `firstState` on and on the runs
    // of the made moves of `moves` from move `firstMove` (counted as size() counts) on.
    void flagRotaryFrom(std::size_t firstState, std::size_t firstMove, CNC &cnc);
    // Blocks stay small and each is ready to make as it fills: for a read whose moves have
    // their final room from the start, so that few of them wait beside it. Before any push.
    void makeAsTheyFill() { m_asTheyFill = true; }
    // Moves pushed and not made.
    bool waiting() const { return m_size > m_made; }
    // Makes the move at the end of cnc.moves at once, as makeFull() makes one that waited, and
    // counts it as pushed: a read whose moves have their final room keeps neither a record
    // nor a state for it. None may wait.
    void makeNow(CNC &cnc, const State &state, const Point &position, std::uint32_t line);
    // True when the move filled a large block, or any block after makeAsTheyFill(): makeFull()
    // may take it now. `line` fits the moves' 32 bits.
    bool push(const State &state, const Point &position, std::uint32_t line)
    {
        const std::uint32_t index = stateFor(state, line);
        if (m_blocks.empty() || m_blocks.back().size() == m_blocks.back().capacity()) {
            startBlock();
            // Every state a move of this block takes is one of the last few there are now,
            // or one made later in the block.
            m_blockBases.push_back(m_states.size() > kRecentStates
                                       ? std::uint32_t(m_states.size() - kRecentStates - 1)
                                       : 0);
        }
        std::vector<Record> &block = m_blocks.back();
        block.push_back(Record{position, std::uint16_t(index - m_blockBases.back()),
                               std::uint16_t(line - m_states[index].firstLine)});
        ++m_size;
        return block.size() == block.capacity() && (m_asTheyFill || block.size() == kBlock);
    }

    // Makes the full blocks into moves at the end of cnc.moves, oldest first, while the
    // moves stay within `room` elements; their points as read, their start flags set, their
    // angles and runs beside them (a move whose run values differ from the last run's starts
    // a run).
    void makeFull(CNC &cnc, std::size_t room);

    // Appends every move to cnc.moves and empties the list, a block at a time. With
    // `placement` the moves come out finished: placed on the stock, with their local
    // positions and start flags (what a program without rotary split needs); without it,
    // positions are as read and the rest is left to the caller.
    void moveInto(CNC &cnc, const Placement *placement);
    // Appends every move as moveInto(cnc, nullptr) would, keeping the list as it is; none
    // may have been made.
    void copyInto(CNC &cnc) const;
    // Gives back the room no move waits in: the blocks ahead and spare, and the last block's
    // past its moves. moveInto does it first.
    void trimRoom();
    // The memory the list holds.
    std::size_t heldBytes() const;

private:
    // The states in chunks of a fixed size past the first: a program that turns takes a
    // state for nearly every move, and one list doubling as it grew held its old room beside
    // the new one, the read's peak. The chunks no waiting move or reuse reaches are given
    // back as the moves are made.
    class States
    {
    public:
        std::size_t size() const { return m_size; }
        State &operator[](std::size_t i) { return m_chunks[i >> kShift][i & kMask]; }
        const State &operator[](std::size_t i) const { return m_chunks[i >> kShift][i & kMask]; }
        // The first state still held: those before it were given back.
        std::size_t firstHeld() const { return m_dropped << kShift; }
        void push_back(const State &state)
        {
            const std::size_t chunk = m_size >> kShift;
            if (chunk == m_chunks.size()) {
                // The first chunk grows as a vector does: a small program takes few states.
                m_chunks.emplace_back();
                if (chunk > 0)
                    m_chunks.back().reserve(kChunk);
            }
            m_chunks[chunk].push_back(state);
            ++m_size;
        }
        // Gives back the chunks that hold only states before `first`.
        void dropBefore(std::size_t first)
        {
            while (m_dropped < m_chunks.size() && ((m_dropped + 1) << kShift) <= first)
                std::vector<State>().swap(m_chunks[m_dropped++]);
        }
        std::size_t heldBytes() const
        {
            std::size_t bytes = m_chunks.capacity() * sizeof(std::vector<State>);
            for (const std::vector<State> &chunk : m_chunks)
                bytes += chunk.capacity() * sizeof(State);
            return bytes;
        }

    private:
        // 128 kB a chunk.
        static constexpr std::size_t kShift = 12;
        static constexpr std::size_t kChunk = std::size_t(1) << kShift;
        static constexpr std::size_t kMask = kChunk - 1;
        std::vector<std::vector<State>> m_chunks;
        std::size_t m_size = 0;
        std::size_t m_dropped = 0;
    };

    // Sixteen bytes: a program read whole waits in these beside the finished moves at the
    // end. The state is counted from its block's base, the line from the state's first.
    struct Record
    {
        Point position{};
        std::uint16_t state = 0;
        std::uint16_t lineOffset = 0;
    };

    // With `placement` the moves are placed; with `startFlags` their start flags are set.
    void make(const std::vector<Record> &block, std::uint32_t stateBase, CNC &cnc,
              const Placement *placement, bool startFlags);
    // Appends the move, everything of it but its start flag, with its angles and a run where
    // its values start one.
    static CncMove &fill(CNC &cnc, const Record &r, const State &state,
                         const Placement *placement);
    // Sets the start flag of `move`, just made of `state`, from the move made before it.
    void flagStart(const CNC &cnc, CncMove &move, const State &state);

    // Small programs take small blocks; large ones blocks of a fixed size, the next of which
    // is touched on a thread of its own while this one fills: the first touch of fresh memory
    // costs more than the records written to it on some systems.
    void startBlock();
    void dropNextBlock();
    // The room of a block once the blocks stopped growing: a made one is kept for the next.
    std::size_t blockRoom() const { return m_asTheyFill ? kFilledBlock : kBlock; }

    // The index of a state equal to `state` among the last few that can take a move of
    // `line`; a new state when there is none.
    std::uint32_t stateFor(const State &state, std::uint32_t line)
    {
        const std::size_t count = m_states.size();
        for (std::size_t i = count; i > m_reusable && i + kRecentStates > count; --i) {
            const State &recent = m_states[i - 1];
            if (recent.sharedWith(state) && line - recent.firstLine <= kMaxLineOffset)
                return std::uint32_t(i - 1);
        }
        // More states than 32 bits count need more moves than any memory holds; refuse
        // rather than wrap.
        if (count > UINT32_MAX)
            throw GcodeError(std::string(GcodeKeys::kTooManyMoves), std::int64_t(line));
        m_states.push_back(state);
        m_states[count].firstLine = line;
        return std::uint32_t(count);
    }

    // Half a kilobyte: with arcs kept whole, a program of a few kilobytes makes a few dozen
    // moves; the blocks double from there.
    static constexpr std::size_t kFirstBlock = 32;
    // Made as they fill, blocks hold only what waits for the next make: an eighth of a
    // kilobyte.
    static constexpr std::size_t kFilledBlock = 8;
    // An eighth of a megabyte of records: with room claimed, the filling block, its spare and
    // the one touched ahead are what the moves cost beyond the finished list.
    static constexpr std::size_t kBlock = (std::size_t(1) << 17) / sizeof(Record);
    // Arcs and straight moves take turns: a few recent states are looked at, not only the
    // last.
    static constexpr std::size_t kRecentStates = 4;
    // A state serves the moves of this many lines after its first; a later one takes a new
    // state (one per 65536 lines at most).
    static constexpr std::uint32_t kMaxLineOffset = UINT16_MAX;
    static_assert(kBlock + kRecentStates + 1 <= UINT16_MAX + 1,
                  "a block's states are counted in sixteen bits");
    std::vector<std::vector<Record>> m_blocks;
    // The state index each block's records count from.
    std::vector<std::uint32_t> m_blockBases;
    // The block after the last one, being touched; empty while the blocks are small.
    std::vector<Record> m_nextBlock;
    std::optional<LargePages::BackgroundTouch> m_nextTouch;
    // A made block's memory, for the next block.
    std::vector<Record> m_spare;
    States m_states;
    // States before this index belong to an earlier run and are not reused.
    std::size_t m_reusable = 0;
    std::size_t m_size = 0;
    // Moves made before moveInto(), the last ones of the list.
    std::size_t m_made = 0;
    // Blocks of kFilledBlock, made as they fill.
    bool m_asTheyFill = false;
    // The move made last, for the start flags.
    bool m_previousCuts = false;
    std::int32_t m_previousTool = 0;
};

} // namespace gcode
