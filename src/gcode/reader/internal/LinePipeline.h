#pragma once

#include "GcodeText.h"
#include "GcodeWords.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <istream>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace GcodeText {

// Reads a stream's lines and splits them into words on a thread of its own, handing them over
// in blocks through a short queue, so that a reader's work on one block overlaps the text
// reading and number conversion of the next ones. At most a few blocks are held at a time.
// Where no thread can be started, and for a small text, the blocks are read on the caller's
// thread as needed.
//
// Threads: one consumer thread calls next(); the stream belongs to the pipeline until it is
// destroyed (which stops and joins its thread). A follower runs on the reading thread.
class LinePipeline
{
public:
    // A second reader of the lines that needs nothing from the consumer: it sees each line as
    // it is split, in order, on the reading thread, so that its work overlaps the consumer's.
    // What it throws ends the pipeline as a read exception would.
    class Follower
    {
    public:
        virtual ~Follower() = default;
        // `number`: 1-based; `start`: byte offset of the line; `truncated`: the line was longer
        // than the reader takes. `words`: the line's words when they split without a fault,
        // else null.
        virtual void followLine(std::string_view line, std::int64_t number, std::int64_t start,
                                bool truncated, const std::vector<GcodeWord> *words) = 0;
        // After the last line, once a consumer that read every line is done with the
        // pipeline; on the consumer's thread. Not after a failed read.
        virtual void linesEnded() {}
    };

    // One line as LineReader gives it, with its words as splitWords gives them.
    struct Line
    {
        std::string_view text;
        // Byte offset of the line's start.
        std::int64_t start = 0;
        bool truncated = false;
        // splitWords succeeded; otherwise `fault` names the word that stopped it. Lines the
        // reader marks truncated are not split.
        bool split = false;
        WordFault fault;
        const GcodeWord *words = nullptr;
        std::size_t wordCount = 0;
    };

    // Lines, bytes of text and words per block: large enough that handing a block over costs little
    // beside reading it, small enough that the blocks held at once (the queued ones, the one
    // being read and the one being filled) stay near a megabyte: beside the moves of a
    // small program they showed in its peak.
    static constexpr std::size_t kBlockLines = 2048;
    static constexpr std::size_t kBlockBytes = std::size_t(64) << 10;
    static constexpr std::size_t kBlockWords = std::size_t(8) << 10;
    static constexpr std::size_t kQueuedBlocks = 2;
    // A small text takes blocks of a thirty-second of it, down to this many bytes, and reads
    // its stream in blocks of that size: blocks of the full size held at once are several
    // times a program of a few hundred kilobytes, and those of a kilobyte (two of words) were
    // still most of what a read of a program of two or three kilobytes held at its peak; those
    // of 256 bytes still a twentieth of it beside its moves. A block's room is some four times
    // its text, and a threaded read holds three or four: blocks of a sixteenth were a byte
    // for each byte of a program of a hundred kilobytes beside its moves at its peak; those
    // of a sixty-fourth woke the threads for twice as many blocks again, a millisecond more
    // in a load of fifty.
    static constexpr std::size_t kBlocksPerText = 32;
    static constexpr std::size_t kSmallestBlockBytes = 128;
    // A text known to be smaller is read on the consumer's thread, one block at a time: it
    // reads in well under a millisecond, and the queued blocks a thread of its own fills
    // ahead are several times its moves.
    static constexpr std::int64_t kThreadedTextBytes = std::int64_t(64) << 10;

    // `follower`, when given, sees the lines as they are read, all of them when the consumer
    // reads to the end; it must outlive the pipeline. `textBytes`: the size of the text when
    // known (negative: unknown), for the size of the blocks.
    explicit LinePipeline(std::istream &in, Follower *follower = nullptr,
                          std::int64_t textBytes = -1);
    ~LinePipeline();
    LinePipeline(const LinePipeline &) = delete;
    LinePipeline &operator=(const LinePipeline &) = delete;

    // The next line, valid until the next call; false at the end of the input or on a read
    // error (failed()). Rethrows what the reading thread threw.
    bool next(Line &line);
    // The stream reported an error; valid once next() returned false.
    bool failed() const { return m_failed; }

private:
    struct Block;

    // Fills `block` with the next lines, on the reading thread.
    void fill(Block &block);
    void produce();
    std::unique_ptr<Block> take();
    void stop();

    // The reading thread's state, the consumer's and the shared queue each on cache lines of
    // their own: they are written for every line.
    // What a block takes at most: lines, bytes of text and words.
    struct Limits
    {
        std::size_t lines = kBlockLines;
        std::size_t bytes = kBlockBytes;
        std::size_t words = kBlockWords;
    };
    static Limits limitsFor(std::int64_t textBytes);

    alignas(64) LineReader m_lines;
    const Limits m_limits;
    std::string m_scratch;
    std::vector<GcodeWord> m_lineWords;
    Follower *m_follower;
    std::int64_t m_lineNumber = 0;
    alignas(64) std::unique_ptr<Block> m_current;
    std::size_t m_next = 0;
    bool m_failed = false;
    bool m_done = false;

    alignas(64) std::mutex m_mutex;
    std::condition_variable m_changed;
    // A few blocks at most, oldest first. Not a deque: one claims half a kilobyte when made,
    // read threaded or not, beside the blocks of a text of a few kilobytes.
    std::vector<std::unique_ptr<Block>> m_full;
    std::vector<std::unique_ptr<Block>> m_free;
    bool m_stopping = false;
    bool m_produced = false;
    std::exception_ptr m_error;
    std::thread m_thread;
    bool m_threaded = false;
};

} // namespace GcodeText
