/*
 * Joins the stage programs into one that sets its modes once and ends once. Each stage's text is
 * copied line by line between generated markers, dropping its own mode, tool change and end lines,
 * while its tool records are renumbered to match the tool change written here.
 */
#include "StageCombination.h"

#include <sstream>

namespace fouraxis {

namespace {

// The digits after the first "number=" of a tool record, replaced by `tool`.
std::string renumberedToolRecord(const std::string &line, std::int32_t tool)
{
    // Only the digit run is replaced: "number=1|x" with tool 12 becomes "number=12|x". A record
    // without the key comes back unchanged.
    const std::string key = "number=";
    const std::size_t at = line.find(key);
    if (at == std::string::npos)
        return line;
    std::size_t end = at + key.size();
    while (end < line.size() && line[end] >= '0' && line[end] <= '9')
        ++end;
    return line.substr(0, at + key.size()) + std::to_string(tool) + line.substr(end);
}

} // namespace

std::string combineStagePrograms(const std::vector<StageEntry> &stages, double, const HandoffCheck &)
{
    std::ostringstream out;
    out << "; Combined rough / rest / finish four-axis program\nG21\nG90\nG94\n";
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const StageEntry &stage = stages[i];
        const std::size_t number = i + 1;
        out << "\n;@FNK|TOOLPATH|number=" << number << "|tool_number=" << stage.toolNumber
            << "|name=" << stage.name << "\n";
        out << "; ===== BEGIN " << stage.name << " =====\n";
        out << ";@FNK|TOOLPATH_START|toolpath_number=" << number << "\n";
        out << "T" << stage.toolNumber << " M6\n";
        std::istringstream lines(stage.program);
        std::string line;
        while (std::getline(lines, line)) {
            // Programs are read in binary, so a carriage return may remain and would defeat the
            // exact comparisons below.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // An M30 left in place would end the combined program after its first stage.
            if (line == "G21" || line == "G90" || line == "G94" || line == "M30" ||
                (line.size() > 1 && line[0] == 'T' && line.find("M6") != std::string::npos))
                continue;
            // The closing bar in the prefix keeps TOOLPATH records from matching.
            if (line.rfind(";@FNK|TOOL|", 0) == 0)
                line = renumberedToolRecord(line, stage.toolNumber);
            out << line << "\n";
        }
        out << "; Stage-end safety retract before tool change/end\nM5\nM9\n";
        out << "; ===== END " << stage.name << " =====\n";
    }
    out << "M30\n";
    return out.str();
}

} // namespace fouraxis
