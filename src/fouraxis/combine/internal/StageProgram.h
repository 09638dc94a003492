#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fouraxis {

// One four-axis motion block of a stage's program: G0 or G1, the words it names of X, Y, Z
// and A, and an F word where it sets the feed (mm/min).
struct StageBlock
{
    bool rapid = false;
    std::array<bool, 4> named{};
    std::array<double, 4> values{};
    std::optional<double> feed;
};

// A stage's program as its writer made it, before it is text: its motion blocks as values,
// between the lines it writes as they are (comments, records, modes, the program end). What
// follows the stage (its ways into the stock fed) works on these values; the combination and
// the export take the text. Every number is written with five decimals, and a block's values
// are kept as that text gives them back, so a decision taken on them is the one a reader of
// the text would take.
class StageProgram
{
public:
    struct Line
    {
        bool motion = false;
        StageBlock block; // a motion block
        std::string text; // otherwise: whole lines, each ending in '\n'
    };

    // Whole lines, each ending in '\n', joined to the text before them.
    void addText(std::string_view lines);
    // The block with its values rounded as the text writes them.
    void addBlock(const StageBlock &block);
    void addLine(const Line &line);

    const std::vector<Line> &lines() const { return m_lines; }
    bool empty() const { return m_lines.empty(); }
    std::string text() const;

private:
    std::vector<Line> m_lines;
};

} // namespace fouraxis
