// The threaded line splitter must hand over exactly what a plain line reader and word splitter
// see, whatever block a line falls in, and end cleanly on errors and early stops.

#include <gcode/reader/internal/LinePipeline.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace {

using GcodeText::LinePipeline;

struct SeenLine
{
    std::string text;
    std::int64_t start = 0;
    bool truncated = false;
    bool split = false;
    std::vector<std::pair<char, double>> words;
    std::string faultWord;
    char faultLetter = 0;
    GcodeText::Conversion faultConversion = GcodeText::Conversion::Ok;

    bool operator==(const SeenLine &o) const
    {
        return text == o.text && start == o.start && truncated == o.truncated && split == o.split &&
               words == o.words && faultWord == o.faultWord && faultLetter == o.faultLetter &&
               faultConversion == o.faultConversion;
    }
};

std::vector<SeenLine> plainRead(const std::string &text)
{
    std::istringstream in(text);
    GcodeText::LineReader lines(in);
    std::vector<SeenLine> seen;
    std::vector<GcodeWord> words;
    std::string scratch;
    std::string_view line;
    while (lines.next(line)) {
        SeenLine s;
        s.text = std::string(line);
        s.start = lines.lineStart();
        s.truncated = lines.truncated();
        if (!s.truncated) {
            GcodeText::WordFault fault;
            s.split = GcodeText::splitWords(line, words, fault, scratch);
            if (s.split) {
                for (const GcodeWord &w : words)
                    s.words.emplace_back(w.letter, w.value);
            } else {
                s.faultWord = std::string(fault.word);
                s.faultLetter = fault.letter;
                s.faultConversion = fault.conversion;
            }
        }
        seen.push_back(std::move(s));
    }
    return seen;
}

std::vector<SeenLine> pipelineRead(std::istream &in, bool *failed = nullptr,
                                   std::int64_t textBytes = -1)
{
    LinePipeline lines(in, nullptr, textBytes);
    std::vector<SeenLine> seen;
    LinePipeline::Line line;
    while (lines.next(line)) {
        SeenLine s;
        s.text = std::string(line.text);
        s.start = line.start;
        s.truncated = line.truncated;
        s.split = line.split;
        for (std::size_t i = 0; line.split && i < line.wordCount; ++i)
            s.words.emplace_back(line.words[i].letter, line.words[i].value);
        if (!line.split && !line.truncated) {
            s.faultWord = std::string(line.fault.word);
            s.faultLetter = line.fault.letter;
            s.faultConversion = line.fault.conversion;
        }
        seen.push_back(std::move(s));
    }
    if (failed)
        *failed = lines.failed();
    return seen;
}

// Many blocks' worth of lines of every kind: moves, faults, comments, CR-LF, blank lines, a
// number beyond any double, a line longer than any reader takes and one with many words; no
// final line end.
std::string mixedProgram()
{
    std::string text;
    for (int i = 0; i < 60000; ++i) {
        switch (i % 7) {
        case 0:
            text += "G1 X" + std::to_string(i) + ".125 Y-" + std::to_string(i % 97) + "\n";
            break;
        case 1:
            text += "g2 x 1 0 y2 i0.5 j-0.5 ; arc\r\n";
            break;
        case 2:
            text += "G1 X- Y5\n";
            break;
        case 3:
            text += "(T2 D=3.175) N" + std::to_string(i) + " M3 S1000*42\n";
            break;
        case 4:
            text += "\n";
            break;
        case 5:
            text += ";@FNK|TOOLPATH_START|toolpath_number=" + std::to_string(i) + "\n";
            break;
        default:
            text += "G0 Z1e400\n";
        }
        if (i == 20000)
            text += "G1 X" + std::string(GcodeText::kMaxLineLength + 10, '1') + "\n";
        if (i == 30000)
            text += "G1 X1" + std::string(400, '0') + " Y2\n";
        if (i == 40000) {
            for (int w = 0; w < 100000; ++w)
                text += "X1";
            text += "\n";
        }
    }
    return text + "G1 X9";
}

TEST(LinePipeline, HandsOverWhatAPlainReaderSeesAcrossBlocks)
{
    const std::string text = mixedProgram();
    std::istringstream in(text);
    const std::vector<SeenLine> piped = pipelineRead(in);
    const std::vector<SeenLine> plain = plainRead(text);
    ASSERT_EQ(piped.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        ASSERT_TRUE(piped[i] == plain[i])
            << "line " << i + 1 << ": " << plain[i].text.substr(0, 40);
}

// A text said to be small takes small blocks (the smallest for a size of 1, a few lines each):
// a line still comes whole and in order, whatever size the text was said to have.
TEST(LinePipeline, BlocksSizedToTheTextHandOverTheSame)
{
    const std::string text = mixedProgram();
    const std::vector<SeenLine> plain = plainRead(text);
    for (const std::int64_t textBytes :
         {std::int64_t(1), std::int64_t(100) << 10, std::int64_t(text.size())}) {
        SCOPED_TRACE(textBytes);
        std::istringstream in(text);
        const std::vector<SeenLine> piped = pipelineRead(in, nullptr, textBytes);
        ASSERT_EQ(piped.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            ASSERT_TRUE(piped[i] == plain[i])
                << "line " << i + 1 << ": " << plain[i].text.substr(0, 40);
    }
}

// Keeps what a follower is shown, with the line numbers it is given.
class RecordingFollower : public LinePipeline::Follower
{
public:
    void followLine(std::string_view text, std::int64_t number, std::int64_t start,
                    bool truncated, const std::vector<GcodeWord> *words) override
    {
        SeenLine s;
        s.text = std::string(text);
        s.start = start;
        s.truncated = truncated;
        s.split = words != nullptr;
        for (std::size_t i = 0; words && i < words->size(); ++i)
            s.words.emplace_back((*words)[i].letter, (*words)[i].value);
        seen.push_back(std::move(s));
        numbers.push_back(number);
    }

    std::vector<SeenLine> seen;
    std::vector<std::int64_t> numbers;
};

// The follower runs on the reading thread, blocks ahead of the consumer: it must still see
// each line once, in order, numbered from 1, with the words of the lines that split.
TEST(LinePipeline, FollowerSeesEveryLineInOrder)
{
    const std::string text = mixedProgram();
    std::vector<SeenLine> plain = plainRead(text);
    for (SeenLine &line : plain) {
        // A follower is given no fault, only the missing words.
        line.faultWord.clear();
        line.faultLetter = 0;
        line.faultConversion = GcodeText::Conversion::Ok;
    }
    std::istringstream in(text);
    RecordingFollower follower;
    std::size_t consumed = 0;
    {
        LinePipeline lines(in, &follower);
        LinePipeline::Line line;
        while (lines.next(line))
            ++consumed;
    }
    EXPECT_EQ(consumed, plain.size());
    ASSERT_EQ(follower.seen.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        ASSERT_TRUE(follower.seen[i] == plain[i])
            << "line " << i + 1 << ": " << plain[i].text.substr(0, 40);
        ASSERT_EQ(follower.numbers[i], std::int64_t(i + 1));
    }
}

// "G1 X0" to "G1 X<count - 1>", one a line.
std::string numberedMoves(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "G1 X" + std::to_string(i) + "\n";
    return text;
}

// A stream whose source breaks after `good` bytes.
class BreakingBuffer : public std::streambuf
{
public:
    BreakingBuffer(std::string text, std::size_t good) : m_text(std::move(text)), m_good(good) {}

protected:
    int_type underflow() override
    {
        if (m_given >= m_good)
            throw std::runtime_error("device gone");
        const std::size_t n = std::min<std::size_t>(4096, m_good - m_given);
        char *at = m_text.data() + m_given;
        setg(at, at, at + n);
        m_given += n;
        return traits_type::to_int_type(*at);
    }

private:
    std::string m_text;
    std::size_t m_good;
    std::size_t m_given = 0;
};

TEST(LinePipeline, ReportsAReadErrorAfterTheLinesBeforeIt)
{
    const std::string text = numberedMoves(100000);
    BreakingBuffer buffer(text, 700000);
    std::istream in(&buffer);
    bool failed = false;
    const std::vector<SeenLine> piped = pipelineRead(in, &failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(in.bad());
    EXPECT_LT(piped.size(), 100000u);
    EXPECT_GT(piped.size(), 1000u);
}

TEST(LinePipeline, PassesOnAnExceptionOfTheReadingThread)
{
    const std::string text = numberedMoves(100000);
    BreakingBuffer buffer(text, 700000);
    std::istream in(&buffer);
    in.exceptions(std::ios::badbit);
    EXPECT_THROW(pipelineRead(in), std::runtime_error);
}

// A follower that fails ends the read as a failing stream does: the consumer gets its
// exception instead of the lines from its block on, and the pipeline still stops cleanly.
TEST(LinePipeline, PassesOnAnExceptionOfTheFollower)
{
    class FailingFollower : public LinePipeline::Follower
    {
    public:
        void followLine(std::string_view, std::int64_t number, std::int64_t, bool,
                        const std::vector<GcodeWord> *) override
        {
            if (number == 50000)
                throw std::runtime_error("follower failed");
        }
    };
    const std::string text = numberedMoves(100000);
    std::istringstream in(text);
    FailingFollower follower;
    std::size_t consumed = 0;
    LinePipeline lines(in, &follower);
    LinePipeline::Line line;
    const auto readAll = [&] {
        while (lines.next(line))
            ++consumed;
    };
    EXPECT_THROW(readAll(), std::runtime_error);
    EXPECT_LT(consumed, 50000u);
}

TEST(LinePipeline, StopsWhenLeftEarly)
{
    const std::string text = numberedMoves(400000);
    std::istringstream in(text);
    {
        LinePipeline lines(in);
        LinePipeline::Line line;
        ASSERT_TRUE(lines.next(line));
        EXPECT_EQ(line.text, "G1 X0");
    }
    // The reading thread stopped within a few blocks instead of reading everything.
    EXPECT_LT(std::size_t(in.tellg()), text.size());
}

TEST(LinePipeline, EmptyInputHasNoLines)
{
    std::istringstream in("");
    bool failed = true;
    EXPECT_TRUE(pipelineRead(in, &failed).empty());
    EXPECT_FALSE(failed);
}

} // namespace
