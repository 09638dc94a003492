/*
 * Validates the parameters of a four-axis run and builds the text of its programs. The check stops
 * at the first bad value by throwing. The combination copies each stage's program line by line
 * between a head and a tail it writes itself, changing only tool records and line ends, and the
 * transform record is a single line without a line break. No state is kept between calls.
 */
#include "FourAxisStagePrograms.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace {

// The finite test is there for infinity, which would pass the comparison; NaN fails both.
bool positive(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

// The digits after the first "number=" of a tool record, replaced by `tool`.
std::string renumberedTool(const std::string &line, std::int32_t tool)
{
    const std::string key = "number=";
    const std::size_t at = line.find(key);
    if (at == std::string::npos)
        return line;
    // Only the digits are skipped, so the fields behind them survive: with tool 3,
    // "number=12|id=a" becomes "number=3|id=a".
    std::size_t end = at + key.size();
    while (end < line.size() && line[end] >= '0' && line[end] <= '9')
        ++end;
    return line.substr(0, at + key.size()) + std::to_string(tool) + line.substr(end);
}

} // namespace

void checkFourAxisParams(const FourAxisPipelineParams &params)
{
    if (params.triangles.empty() || params.triangles.size() % 3 != 0)
        throw std::invalid_argument("Four-axis planning requires complete mesh triangles");
    if (!params.runRough && !params.runMiddle && !params.runFinish)
        throw std::invalid_argument("Select at least one four-axis stage");
    if (!positive(params.samplingStep) || !positive(params.layerHeight))
        throw std::invalid_argument("Four-axis sampling and layer height must be positive");
    // All three slots are checked, also those of stages that are not selected, so a caller running
    // one stage must still fill in distinct tool numbers and positive feeds for the others.
    for (int i = 0; i < 3; ++i)
        if (params.toolNumbers[i] < 1 || !positive(params.feeds[i]))
            throw std::invalid_argument("Four-axis tool numbers and feeds must be positive");
    if (params.toolNumbers[0] == params.toolNumbers[1] ||
        params.toolNumbers[0] == params.toolNumbers[2] ||
        params.toolNumbers[1] == params.toolNumbers[2])
        throw std::invalid_argument("Rough, middle and finish require different tool numbers");
    for (const std::int32_t type : {params.roughToolType, params.middleToolType})
        if (type != 0 && type != 1)
            throw std::invalid_argument("Rough and middle cutters must be flat-end or ball-nose");
    for (const auto &point : params.triangles)
        for (const float value : point)
            if (!std::isfinite(value))
                throw std::invalid_argument("Non-finite model coordinate");
}

std::string combineFourAxisStages(const std::vector<FourAxisStageProgram> &stages)
{
    std::ostringstream out;
    out << "; Combined rough / rest / finish four-axis program\nG21\nG90\nG94\n";
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const FourAxisStageProgram &stage = stages[i];
        const std::size_t number = i + 1;
        out << "\n;@FNK|TOOLPATH|number=" << number << "|tool_number=" << stage.toolNumber
            << "|name=" << stage.name << "\n";
        out << "; ===== BEGIN " << stage.name << " =====\n";
        out << ";@FNK|TOOLPATH_START|toolpath_number=" << number << "\n";
        out << "T" << stage.toolNumber << " M6\n";
        std::istringstream lines(stage.program);
        std::string line;
        while (std::getline(lines, line)) {
            // getline removes only the "\n"; without this a program with "\r\n" ends would give
            // mixed line ends.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // The closing bar in the prefix keeps TOOLPATH records from matching and being
            // renumbered.
            if (line.rfind(";@FNK|TOOL|", 0) == 0)
                line = renumberedTool(line, stage.toolNumber);
            out << line << "\n";
        }
        out << "; Stage-end safety retract before tool change/end\nM5\nM9\n";
        out << "; ===== END " << stage.name << " =====\n";
    }
    out << "M30\n";
    return out.str();
}

std::string fourAxisTransformRecord(const std::array<float, 16> &transform)
{
    std::ostringstream out;
    out << ";@FNK|TRIDEXEL_TRANSFORM" << std::setprecision(9);
    // The array is column-major, so i is the column: m31 is element 4 * 3 + 1 = 13. Nine digits
    // are enough to read every float back exactly.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out << "|m" << i << j << "=" << double(transform[std::size_t(4 * i + j)]);
    return out.str();
}
