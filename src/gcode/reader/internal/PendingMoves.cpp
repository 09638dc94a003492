// The moves of a read waiting to be made, and their making into the CNC's moves.

#include "PendingMoves.h"

#include <algorithm>
#include <cstring>

namespace gcode {

void PendingMoves::flagRotaryFrom(std::size_t firstState, std::size_t firstMove, CNC &cnc)
{
    const std::vector<CncMove> &moves = cnc.moves;
    std::vector<CncRun> &runs = cnc.runs;
    // States given back serve no waiting move: their moves are made, and flagged below.
    for (std::size_t i = std::max(firstState, m_states.firstHeld()); i < m_states.size(); ++i)
        m_states[i].flags |= RotaryToolpath;
    if (firstMove >= m_made || runs.empty())
        return;
    // The toolpath's first made move opens a run of its own: the lines before it keep theirs.
    const std::uint32_t line = moves[moves.size() - m_made + firstMove].sourceLine;
    auto from = std::upper_bound(runs.begin(), runs.end(), line,
                                 [](std::uint32_t l, const CncRun &run) { return l < run.line; });
    if (from == runs.begin() || (from - 1)->line != line) {
        CncRun run = from == runs.begin() ? CncRun() : *(from - 1);
        run.line = line;
        from = runs.insert(from, run);
    } else {
        --from;
    }
    for (; from != runs.end(); ++from)
        from->rotaryToolpath = true;
}

void PendingMoves::makeFull(CNC &cnc, std::size_t room)
{
    const std::vector<CncMove> &moves = cnc.moves;
    std::size_t full = 0;
    std::size_t length = moves.size();
    for (; full < m_blocks.size(); ++full) {
        const std::vector<Record> &block = m_blocks[full];
        if (block.size() < block.capacity() || length + block.size() > room)
            break;
        length += block.size();
    }
    if (full == 0)
        return;
    for (std::size_t i = 0; i < full; ++i) {
        make(m_blocks[i], m_blockBases[i], cnc, nullptr, true);
        m_made += m_blocks[i].size();
    }
    // A block made keeps its touched memory for the next moves; the one touched ahead is
    // not needed while blocks are made as they fill.
    if (m_blocks[full - 1].capacity() == blockRoom()) {
        m_spare.swap(m_blocks[full - 1]);
        m_spare.clear();
    }
    m_blocks.erase(m_blocks.begin(), m_blocks.begin() + std::ptrdiff_t(full));
    m_blockBases.erase(m_blockBases.begin(), m_blockBases.begin() + std::ptrdiff_t(full));
    dropNextBlock();
    // The moves waiting take states from their blocks' bases on, a new block from the last
    // few on.
    const std::size_t recent =
        m_states.size() > kRecentStates ? m_states.size() - kRecentStates - 1 : 0;
    m_states.dropBefore(m_blockBases.empty() ? recent
                                             : std::min<std::size_t>(m_blockBases.front(), recent));
}

void PendingMoves::moveInto(CNC &cnc, const Placement *placement)
{
    std::vector<CncMove> &moves = cnc.moves;
    const std::size_t base = moves.size() - m_made;
    if (!placement) {
        for (std::size_t i = base; i < moves.size(); ++i)
            moves[i].startsCut = false;
    } else {
        for (std::size_t i = base; i < moves.size(); ++i)
            moves[i].position = placement->apply(moves[i].position);
    }
    trimRoom();
    LargePages::reserve(moves, moves.size() + m_size - m_made);
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        make(m_blocks[i], m_blockBases[i], cnc, placement, placement != nullptr);
        std::vector<Record>().swap(m_blocks[i]);
    }
    m_blocks.clear();
    std::vector<std::uint32_t>().swap(m_blockBases);
    // The states of a program that turns may be as many as its moves, and the rotary split
    // after this holds the moves twice: their room goes now, not with the reader.
    m_states = States();
    m_reusable = 0;
    m_size = 0;
    m_made = 0;
    m_previousCuts = false;
    m_previousTool = 0;
}

void PendingMoves::trimRoom()
{
    // Blocks not holding moves go before the room for the rest is taken.
    dropNextBlock();
    std::vector<Record>().swap(m_spare);
    // Only the last block is filled in part: its spare room would wait beside the whole list.
    if (!m_blocks.empty() && m_blocks.back().capacity() > m_blocks.back().size())
        m_blocks.back().shrink_to_fit();
}

void PendingMoves::copyInto(CNC &cnc) const
{
    LargePages::reserve(cnc.moves, cnc.moves.size() + m_size);
    for (std::size_t i = 0; i < m_blocks.size(); ++i)
        for (const Record &r : m_blocks[i])
            fill(cnc, r, m_states[m_blockBases[i] + r.state], nullptr);
}

std::size_t PendingMoves::heldBytes() const
{
    std::size_t bytes = m_states.heldBytes() +
                        m_blockBases.capacity() * sizeof(std::uint32_t) +
                        (m_spare.capacity() + m_nextBlock.capacity()) * sizeof(Record);
    for (const std::vector<Record> &block : m_blocks)
        bytes += block.capacity() * sizeof(Record);
    return bytes;
}

inline CncMove &PendingMoves::fill(CNC &cnc, const Record &r, const State &state,
                                   const Placement *placement)
{
    std::vector<CncMove> &moves = cnc.moves;
    std::vector<CncRun> &runs = cnc.runs;
    CncMove &move = moves.emplace_back();
    // The angles take the room the moves have.
    cnc.angles.set(moves.size(), moves.size() - 1, state.angles, moves.capacity());
    move.command = static_cast<CncMotion>(state.command);
    move.sourceLine = state.firstLine + r.lineOffset;
    move.laserOn = (state.flags & LaserOn) != 0;
    move.power = state.power;
    CncRun run;
    run.toolNumber = state.tool;
    run.toolpathNumber = state.toolpath;
    run.laserMode = (state.flags & LaserMode) != 0;
    run.rotaryToolpath = (state.flags & RotaryToolpath) != 0;
    run.machineCoordinates = (state.flags & Machine) != 0;
    // The first run starts at the first move even with default values: a walk finds a run
    // for every move.
    if (runs.empty() || !runs.back().sameValues(run)) {
        run.line = move.sourceLine;
        runs.push_back(run);
    }
    move.position = placement ? placement->apply(r.position) : r.position;
    return move;
}

void PendingMoves::make(const std::vector<Record> &block, std::uint32_t stateBase, CNC &cnc,
                        const Placement *placement, bool startFlags)
{
    for (const Record &r : block) {
        const State &state = m_states[stateBase + r.state];
        CncMove &move = fill(cnc, r, state, placement);
        if (startFlags)
            flagStart(cnc, move, state);
    }
}

void PendingMoves::flagStart(const CNC &cnc, CncMove &move, const State &state)
{
    // A cut opens where a cutting motion follows another tool or no cutting motion.
    const bool cuts = state.command != 0;
    move.startsCut = cuts && state.tool > 0 &&
                     (cnc.moves.size() == 1 || m_previousTool != state.tool || !m_previousCuts);
    m_previousCuts = cuts;
    m_previousTool = state.tool;
}

void PendingMoves::makeNow(CNC &cnc, const State &state, const Point &position,
                           std::uint32_t line)
{
    State made = state;
    made.firstLine = line;
    flagStart(cnc, fill(cnc, Record{position, 0, 0}, made, nullptr), state);
    ++m_size;
    ++m_made;
}

void PendingMoves::startBlock()
{
    if (m_spare.capacity() == blockRoom()) {
        m_blocks.push_back(std::move(m_spare));
        m_spare = std::vector<Record>();
        return;
    }
    if (m_asTheyFill) {
        m_blocks.emplace_back().reserve(kFilledBlock);
        return;
    }
    if (m_nextTouch) {
        m_nextTouch->stop();
        m_nextTouch.reset();
        m_blocks.push_back(std::move(m_nextBlock));
        m_nextBlock = std::vector<Record>();
    } else {
        LargePages::reserve(m_blocks.emplace_back(),
                                       std::clamp<std::size_t>(m_size, kFirstBlock, kBlock), false);
    }
    if (m_blocks.back().capacity() < kBlock)
        return;
    LargePages::reserve(m_nextBlock, kBlock, false);
    m_nextTouch.emplace(m_nextBlock.data(), kBlock * sizeof(Record));
}

void PendingMoves::dropNextBlock()
{
    m_nextTouch.reset();
    std::vector<Record>().swap(m_nextBlock);
}

} // namespace gcode
