#include "LinePipeline.h"

#include <system_error>
#include <utility>

namespace GcodeText {

struct LinePipeline::Block
{
    struct Entry
    {
        std::size_t textBegin = 0;
        std::size_t textLength = 0;
        std::int64_t start = 0;
        std::size_t firstWord = 0;
        std::size_t wordCount = 0;
        // Offset and length of the fault's word within the line.
        std::size_t faultBegin = 0;
        std::size_t faultLength = 0;
        char faultLetter = 0;
        Conversion faultConversion = Conversion::Ok;
        bool truncated = false;
        bool split = false;
    };
    std::string text;
    std::vector<Entry> entries;
    std::vector<GcodeWord> words;
    // The input ended after these lines; `failed`: in a read error.
    bool ended = false;
    bool failed = false;
};

LinePipeline::LinePipeline(std::istream &in, Follower *follower)
    : m_lines(in), m_follower(follower)
{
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
    std::string_view line;
    while (block.entries.size() < kBlockLines && block.text.size() < kBlockBytes &&
           block.words.size() < kBlockWords) {
        if (!m_lines.next(line)) {
            block.ended = true;
            block.failed = m_lines.failed();
            break;
        }
        Block::Entry entry;
        entry.textBegin = block.text.size();
        entry.textLength = line.size();
        entry.start = m_lines.lineStart();
        entry.truncated = m_lines.truncated();
        entry.firstWord = block.words.size();
        if (!entry.truncated) {
            WordFault fault;
            entry.split = splitWords(line, words, fault, m_scratch);
            if (entry.split) {
                block.words.insert(block.words.end(), words.begin(), words.end());
                entry.wordCount = words.size();
            } else {
                entry.faultBegin = std::size_t(fault.word.data() - line.data());
                entry.faultLength = fault.word.size();
                entry.faultLetter = fault.letter;
                entry.faultConversion = fault.conversion;
            }
        }
        if (m_follower)
            m_follower->followLine(line, ++m_lineNumber, entry.start, entry.truncated,
                                   entry.split ? &words : nullptr);
        block.text.append(line.data(), line.size());
        block.entries.push_back(entry);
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
    m_full.pop_front();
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
    line.start = entry.start;
    line.truncated = entry.truncated;
    line.split = entry.split;
    line.words = m_current->words.data() + entry.firstWord;
    line.wordCount = entry.wordCount;
    line.fault = WordFault{};
    if (!entry.split && !entry.truncated) {
        line.fault.word = line.text.substr(entry.faultBegin, entry.faultLength);
        line.fault.letter = entry.faultLetter;
        line.fault.conversion = entry.faultConversion;
    }
    return true;
}

} // namespace GcodeText
