#pragma once

#include "GcodeText.h"

#include "../GcodeMotionParser.h"
#include "../../internal/GcodeKeys.h"
#include "../../text/GcodeError.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// The words of a program line as the program reader asks about them.
namespace gcode {

using Point = std::array<float, 3>;

// A word whose number does not convert: the line is skipped, the program read on.
struct BadWord
{
    char letter = 0;
    // Beyond a float; otherwise no number at all.
    bool outOfRange = false;
};

// Motions of the reader: G0..G3 and the drilling cycles by their numbers.
constexpr int kNoMotion = -1;

// The words of one program line.
class ProgramLine
{
public:
    // `codes` is storage the reader keeps between lines, so a line costs no allocation.
    // Throws BadWord for a number beyond float, GcodeError for a G, M or T beyond int.
    ProgramLine(const std::vector<GcodeWord> &words, std::int64_t line, std::vector<int> &codes)
        : m_words(words), m_line(line), m_codes(codes)
    {
        m_codes.clear();
        m_whole.reset();
        for (const GcodeWord &word : m_words) {
            const bool code = word.letter == 'G' || word.letter == 'M' || word.letter == 'T';
            if (code && std::fabs(word.value) > double(INT_MAX))
                throw GcodeError(std::string(GcodeKeys::kIntOutOfRange), m_line);
            if (!code && std::fabs(word.value) > double(std::numeric_limits<float>::max()))
                throw BadWord{word.letter, true};
            if (word.letter != 'G')
                continue;
            const int tenths = GcodeText::codeTenths(word.value);
            m_codes.push_back(tenths);
            if (tenths >= 0 && tenths % 10 == 0 && std::size_t(tenths / 10) < m_whole.size())
                m_whole.set(std::size_t(tenths / 10));
        }
    }

    // G<number> exactly (G92 is not G92.1).
    bool hasG(int number) const { return hasCode(number * 10); }
    // A G code in tenths: 921 for G92.1.
    bool hasCode(int tenths) const
    {
        if (tenths >= 0 && tenths % 10 == 0 && std::size_t(tenths / 10) < m_whole.size())
            return m_whole.test(std::size_t(tenths / 10));
        return std::find(m_codes.begin(), m_codes.end(), tenths) != m_codes.end();
    }
    // G codes in tenths, -1 for what is none.
    const std::vector<int> &codes() const { return m_codes; }
    bool hasM(int number) const
    {
        for (const GcodeWord &word : m_words)
            if (word.letter == 'M' && word.value == number)
                return true;
        return false;
    }

    // The value of the first word with `letter`; false when it has none.
    bool value(char letter, float &result) const
    {
        for (const GcodeWord &word : m_words) {
            if (word.letter == letter) {
                result = float(word.value);
                return true;
            }
        }
        return false;
    }
    bool has(char letter) const
    {
        for (const GcodeWord &word : m_words)
            if (word.letter == letter)
                return true;
        return false;
    }
    // A coordinate: as value(), refusing what lies beyond every machine.
    bool coordinate(char letter, float &result) const
    {
        if (!value(letter, result))
            return false;
        if (std::fabs(result) > GcodeText::kMaxCoordinate)
            throw GcodeError(std::string(GcodeKeys::kCoordinateOutOfRange) + " (" + letter + ")",
                             m_line);
        return true;
    }
    bool anyAxis() const
    {
        return has('X') || has('Y') || has('Z') || has('A') || has('B') || has('C');
    }

private:
    const std::vector<GcodeWord> &m_words;
    std::int64_t m_line;
    std::vector<int> &m_codes;
    // The whole G codes of the line below 128, the ones a line is asked about most.
    std::bitset<128> m_whole;
};

} // namespace gcode
