#pragma once

#include "../GcodeWriter.h"

#include <platform/Job.h>
#include <platform/StrideStop.h>
#include <toolpath/fitting/OrderedWork.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>

namespace gcode::detail {

// The toolpath points of one block written ahead on a helper, in a long walk and in the
// export's blocks of meshes: enough to outweigh a block's handing over, small enough that the
// blocks waiting for their turn hold little text.
constexpr std::size_t kBlockPoints = std::size_t(1) << 15;

// Points [from, n) of a walk whose point i is written by step(w, out, i), which reads nothing
// but w, i and what outlives the walk. A long walk is written in blocks on w.fitThreads helper
// threads (0 as many as the shared workers): each block from the state the few points before it
// leave when written from the walk's starting state, taken here, in order, only where that
// state is the writer's own bit for bit and written again otherwise. Text and state come out as
// the plain loop's; so does what step throws. w.job's Stop is asked before each block.
template <typename Step>
void walkInBlocks(GcodeWriter &w, std::string &out, std::size_t from, std::size_t n,
                  const Step &step)
{
    // Enough for the position, height and feed to be written again in all but odd walks.
    constexpr std::size_t kLeadPoints = 16;
    const unsigned threads = w.fitThreads == 0 ? toolpath::helperThreads() : w.fitThreads;
    StrideStop<kBlockPoints> stop(w.job);
    if (threads < 2 || n < from + 2 * kBlockPoints) {
        // Asked before the first point and every block of points after it.
        if (from < n)
            stop.now();
        for (std::size_t i = from; i < n; ++i) {
            if (i != from)
                stop.done();
            step(w, out, i);
        }
        return;
    }
    struct Block
    {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool written = false;
        GcodeWriter start;
        GcodeWriter last;
        std::string text;
    };
    // The helpers ask no job.
    GcodeWriter before = w;
    before.job = nullptr;
    auto take = [&](Block &block) {
        stop.now();
        if (block.written && block.start.sameAs(w)) {
            out += block.text;
            const JobContext *job = w.job;
            w = block.last;
            w.job = job;
            return;
        }
        for (std::size_t i = block.begin; i < block.end; ++i)
            step(w, out, i);
    };
    // The blocks' dropped flag, set once they exist; ahead outlives them, as the blocks in
    // flight call it until their end has waited.
    const std::atomic<bool> *dropped = nullptr;
    auto ahead = [&](std::size_t begin, std::size_t end) {
        Block block;
        block.begin = begin;
        block.end = end;
        // An error left the blocks: their text will not be taken.
        if (dropped && dropped->load(std::memory_order_relaxed))
            return block;
        try {
            GcodeWriter state = before;
            for (std::size_t i = begin - std::min(begin - from, kLeadPoints); i < begin; ++i)
                step(state, block.text, i);
            block.start = state;
            block.text.clear();
            for (std::size_t i = begin; i < end; ++i)
                step(state, block.text, i);
            block.last = state;
            block.written = true;
        } catch (...) {
            block.text.clear();
        }
        return block;
    };
    toolpath::OrderedWork<Block> blocks(threads, std::size_t(threads) * 2, take);
    dropped = &blocks.dropped();
    for (std::size_t begin = from; begin < n; begin += kBlockPoints) {
        const std::size_t end = std::min(n, begin + kBlockPoints);
        blocks.add([&ahead, begin, end] { return ahead(begin, end); });
    }
    blocks.finish();
}

} // namespace gcode::detail
