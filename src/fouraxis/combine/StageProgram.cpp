/*
 * Collects a stage's program as an ordered list of text runs and motion blocks, and formats it as
 * G-code on request. Coordinates are rounded on entry through the same formatter that text() uses,
 * so values read from lines() match the printed ones.
 */
#include "internal/StageProgram.h"

#include <gcode/text/GcodeNumbers.h>

#include <charconv>

namespace fouraxis {

namespace {

constexpr int kDecimals = 5;
constexpr char kLetters[4] = {'X', 'Y', 'Z', 'A'};

// The number as a program's five-decimal word gives it back.
double writtenNumber(double value)
{
    // Formats and parses back, so 1.2345678 becomes 1.23457.
    const std::string text = gcode::fixedNumber(value, kDecimals);
    double back = value;
    std::from_chars(text.data(), text.data() + text.size(), back);
    return back;
}

} // namespace

void StageProgram::addText(std::string_view lines)
{
    if (lines.empty())
        return;
    // Text after text is merged into one entry; a new one starts only at the beginning or after a
    // motion block.
    if (m_lines.empty() || m_lines.back().motion)
        m_lines.emplace_back();
    m_lines.back().text += lines;
}

void StageProgram::addBlock(const StageBlock &block)
{
    Line line;
    line.motion = true;
    line.block = block;
    for (std::size_t k = 0; k < 4; ++k)
        if (block.named[k])
            line.block.values[k] = writtenNumber(block.values[k]);
    m_lines.push_back(std::move(line));
}

void StageProgram::addLine(const Line &line)
{
    // A motion line is stored as given, without rounding; text goes through addText so that it
    // merges.
    if (line.motion)
        m_lines.push_back(line);
    else
        addText(line.text);
}

std::string StageProgram::text() const
{
    std::string out;
    out.reserve(m_lines.size() * 48);
    for (const Line &line : m_lines) {
        if (!line.motion) {
            out += line.text;
            continue;
        }
        const StageBlock &b = line.block;
        out += b.rapid ? "G0" : "G1";
        // Axes that are not named are left out, so they keep their previous position when the
        // program runs.
        for (std::size_t k = 0; k < 4; ++k)
            if (b.named[k]) {
                out += ' ';
                out += kLetters[k];
                out += gcode::fixedNumber(b.values[k], kDecimals);
            }
        if (b.feed) {
            out += " F";
            out += gcode::fixedNumber(*b.feed, kDecimals);
        }
        out += '\n';
    }
    return out;
}

} // namespace fouraxis
