#include "LinePipeline.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

namespace GcodeText {

struct LinePipeline::Block
{
    // Offsets and lengths within a block in 32 bits: a block's text ends within a line of its
    // size limit, and its words within the words of that line; its lines start within its
    // text and their line ends, as a block ends after a line too long for the reader, whose
    // rest is passed over. A line's words or, where it did not split, its fault's word: a
    // line has one or the other. 24 bytes: a block of small lines holds as much in these as
    // in its text.
    struct Entry
    {
        std::uint32_t textBegin = 0;
        std::uint32_t textLength = 0;
        // From the start of the block's first line.
        std::uint32_t start = 0;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        char faultLetter = 0;
        Conversion faultConversion = Conversion::Ok;
        bool truncated = false;
        bool split = false;
    };
    static_assert(sizeof(Entry) <= 24, "a block holds an entry for each of its lines");
    static_assert(kBlockBytes + kMaxLineLength + 2 * kBlockLines <= UINT32_MAX,
                  "block offsets fit in 32 bits");
    // The byte offset of the first line's start.
    std::int64_t start = 0;
    std::string text;
    std::vector<Entry> entries;
    std::vector<GcodeWord> words;
    // The input ended after these lines; `failed`: in a read error.
    bool ended = false;
    bool failed = false;
};

LinePipeline::Limits LinePipeline::limitsFor(std::int64_t textBytes)
{
    Limits limits;
    // An empty text is a small one.
    if (textBytes < 0 || std::uint64_t(textBytes) / kBlocksPerText >= kBlockBytes)
        return limits;
    limits.bytes = std::max(std::size_t(textBytes) / kBlocksPerText, kSmallestBlockBytes);
    limits.lines = kBlockLines * limits.bytes / kBlockBytes;
    limits.words = kBlockWords * limits.bytes / kBlockBytes;
    return limits;
}

LinePipeline::LinePipeline(std::istream &in, Follower *follower, std::int64_t textBytes)
    : m_lines(in, kMaxLineLength, 0, limitsFor(textBytes).bytes), m_limits(limitsFor(textBytes)),
      m_follower(follower)
{
    if (textBytes >= 0 && textBytes < kThreadedTextBytes)
        return;
    try {
        m_thread = std::thread([this] { produce(); });
        m_threaded = true;
    } catch (const std::system_error &) {
        // No thread to spare: next() reads the blocks itself.
    }
}

LinePipeline::~LinePipeline()
{
    stop();
}

void LinePipeline::stop()
{
    if (!m_threaded)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
    m_threaded = false;
}

void LinePipeline::fill(Block &block)
{
    block.text.clear();
    block.entries.clear();
    block.words.clear();
    block.ended = false;
    block.failed = false;
    std::vector<GcodeWord> &words = m_lineWords;
    // The words' room at once, and a block ends before a line of common length could outgrow
    // it: grown a line at a time, the list took half as much again as it held. The smallest
    // blocks leave room for half their words.
    constexpr std::size_t kLineWords = 64;
    static_assert(kBlockWords * kSmallestBlockBytes / kBlockBytes >= 16,
                  "the smallest block holds the words of a few lines");
    const std::size_t lineWords = std::min(kLineWords, m_limits.words / 2);
    block.words.reserve(m_limits.words);
    // Grown a line at a time, text and entries would hold up to twice what they take.
    block.text.reserve(m_limits.bytes);
    block.entries.reserve(m_limits.lines);
    std::string_view line;
    while (block.entries.size() < m_limits.lines && block.text.size() < m_limits.bytes &&
           block.words.size() + lineWords <= m_limits.words) {
        if (!m_lines.next(line)) {
            block.ended = true;
            block.failed = m_lines.failed();
            break;
        }
        Block::Entry entry;
        if (block.entries.empty())
            block.start = m_lines.lineStart();
        entry.textBegin = std::uint32_t(block.text.size());
        entry.textLength = std::uint32_t(line.size());
        entry.start = std::uint32_t(m_lines.lineStart() - block.start);
        entry.truncated = m_lines.truncated();
        if (!entry.truncated) {
            WordFault fault;
            entry.split = splitWords(line, words, fault, m_scratch);
            if (entry.split) {
                entry.first = std::uint32_t(block.words.size());
                entry.count = std::uint32_t(words.size());
                block.words.insert(block.words.end(), words.begin(), words.end());
            } else {
                entry.first = std::uint32_t(fault.word.data() - line.data());
                entry.count = std::uint32_t(fault.word.size());
                entry.faultLetter = fault.letter;
                entry.faultConversion = fault.conversion;
            }
        }
        if (m_follower)
            m_follower->followLine(line, ++m_lineNumber, m_lines.lineStart(), entry.truncated,
                                   entry.split ? &words : nullptr);
        block.text.append(line.data(), line.size());
        block.entries.push_back(entry);
        // What the reader passed over of it may reach past 32 bits of offsets.
        if (entry.truncated)
            break;
    }
}

void LinePipeline::produce()
{
    try {
        for (;;) {
            std::unique_ptr<Block> block;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock,
                               [this] { return m_stopping || m_full.size() < kQueuedBlocks; });
                if (m_stopping)
                    return;
                if (!m_free.empty()) {
                    block = std::move(m_free.back());
                    m_free.pop_back();
                }
            }
            if (!block)
                block = std::make_unique<Block>();
            fill(*block);
            const bool last = block->ended;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_full.push_back(std::move(block));
                m_produced = last;
            }
            m_changed.notify_all();
            if (last)
                return;
        }
    } catch (...) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_error = std::current_exception();
            m_produced = true;
        }
        m_changed.notify_all();
    }
}

std::unique_ptr<LinePipeline::Block> LinePipeline::take()
{
    if (!m_threaded) {
        std::unique_ptr<Block> block = m_current ? std::move(m_current) : std::make_unique<Block>();
        fill(*block);
        return block;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_current)
        m_free.push_back(std::move(m_current));
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_full.empty() || m_produced; });
    if (m_full.empty()) {
        if (m_error)
            std::rethrow_exception(m_error);
        return nullptr;
    }
    std::unique_ptr<Block> block = std::move(m_full.front());
    m_full.erase(m_full.begin());
    return block;
}

bool LinePipeline::next(Line &line)
{
    while (!m_current || m_next >= m_current->entries.size()) {
        if (m_done)
            return false;
        if (m_current && m_current->ended) {
            m_failed = m_current->failed;
            m_done = true;
            return false;
        }
        std::unique_ptr<Block> block = take();
        m_next = 0;
        if (!block) {
            m_done = true;
            return false;
        }
        m_current = std::move(block);
    }
    const Block::Entry &entry = m_current->entries[m_next++];
    line.text = std::string_view(m_current->text.data() + entry.textBegin, entry.textLength);
    line.start = m_current->start + entry.start;
    line.truncated = entry.truncated;
    line.split = entry.split;
    line.words = m_current->words.data() + (entry.split ? entry.first : 0);
    line.wordCount = entry.split ? entry.count : 0;
    line.fault = WordFault{};
    if (!entry.split && !entry.truncated) {
        line.fault.word = line.text.substr(entry.first, entry.count);
        line.fault.letter = entry.faultLetter;
        line.fault.conversion = entry.faultConversion;
    }
    return true;
}

} // namespace GcodeText
