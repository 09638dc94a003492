/*
 * Builds the header text of an exported program, one record per line, and checks a set of
 * operations for tool numbers used twice. Each line is chained together on a Record, which escapes
 * the values as they are added. toolLine serves both entry points: writeGcodeHeader merges equal
 * tool lines into one, while sharedToolNumber reports unequal lines under the same number. Both
 * therefore judge tools by their printed text, and no state is kept between calls.
 */
#include "GcodeHeaderWriter.h"

#include "../internal/GcodeKeys.h"
#include "internal/HeaderFields.h"

#include <project/PathType.h>

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

namespace gcode {

namespace {

using namespace GcodeKeys;

// One header record: the prefix, its name and its key=value fields.
class Record
{
public:
    // The name goes in unescaped, as do the keys later, so both must be plain constants without a
    // bar or backslash.
    explicit Record(std::string_view name) : m_text(kRecordPrefix) { m_text += name; }
    // Fields appear in the order of the calls. Returning the record itself lets calls be chained
    // on a temporary, and line() then hands out a copy that outlives it.
    Record &text(std::string_view key, const std::string &value)
    {
        m_text += '|';
        m_text += key;
        m_text += '=';
        m_text += HeaderFields::escapeValue(value);
        return *this;
    }
    Record &number(std::string_view key, double value) { return text(key, headerNumber(value)); }
    // Kept apart from number() because whole numbers must not be rounded to six digits: 1234567
    // stays 1234567 here but would become 1.23457e+06 there.
    Record &integer(std::string_view key, std::int64_t value)
    {
        return text(key, std::to_string(value));
    }
    std::string line() const { return m_text + '\n'; }

private:
    std::string m_text;
};

// A work origin as an offset from the stock centre, in the units of the stock dimensions. A
// default one has no name and lies at the centre.
struct Origin
{
    std::string_view name;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Corners and centres of the stock about its centre. The bottom corners are named as seen from
// below, so their x is the opposite of the top corner of the same name.
Origin originOf(std::int32_t id, const ExportProject &p)
{
    // For a stock of 100 x 60 x 20 the halves are 50, 30 and 10, so id 0 gives (-50, -30, 10) and
    // id 5 gives (50, -30, -10).
    const double l = p.stockLength / 2.0, w = p.stockWidth / 2.0, h = p.stockHeight / 2.0;
    const Origin corners[] = {{kOriginNames[0], -l, -w, h},   {kOriginNames[1], l, -w, h},
                              {kOriginNames[2], 0.0, 0.0, h}, {kOriginNames[3], -l, w, h},
                              {kOriginNames[4], l, w, h},     {kOriginNames[5], l, -w, -h},
                              {kOriginNames[6], -l, -w, -h},  {kOriginNames[7], 0.0, 0.0, -h},
                              {kOriginNames[8], l, w, -h},    {kOriginNames[9], -l, w, -h}};
    if (id >= 0 && id < 10)
        return corners[id];
    // These four ids share one name and one point, so only the id field of the record tells them
    // apart.
    if (id >= 11 && id <= 14)
        return {kOriginLeftCenter, -l, 0.0, 0.0};
    // Id 10, negative ids and ids above 14 end here. The ORIGIN record is still written, with the
    // id as given, an empty name and zero coordinates.
    return {};
}

// The origin's coordinates go out in single precision.
double single(double value)
{
    return double(static_cast<float>(value));
}

// The full text of a tool's record, which doubles as its identity. Adding, dropping or rounding a
// field here also changes which tools are merged and which count as a clash.
std::string toolLine(const ExportTool &t)
{
    // The check keeps the type from indexing past the name table; an unknown type goes out as an
    // empty field instead of being left out.
    const bool known = t.type >= 0 && t.type < std::int32_t(std::size(kToolTypeNames));
    return Record(kTool)
        .integer(kFieldNumber, t.number)
        .text(kFieldId, t.id)
        .text(kFieldName, t.name)
        .text(kFieldType, known ? std::string(kToolTypeNames[t.type]) : std::string())
        .number(kFieldHandleDiameter, t.handleDiameter)
        .number(kFieldStickLength, t.stickoutLength)
        .number(kFieldShoulderLength, t.shoulderLength)
        .number(kFieldFluteLength, t.fluteLength)
        .number(kFieldDiameter, t.diameter)
        .number(kFieldTipDiameter, t.tipDiameter)
        .number(kFieldCornerRadius, t.cornerRadius)
        .number(kFieldAngle, t.angle)
        .number(kFieldHalfAngle, t.halfAngle)
        .line();
}

} // namespace

std::string writeGcodeHeader(const ExportProject &project,
                             const std::vector<ExportOperation> &operations)
{
    std::string out = Record(kBegin).line();
    out += Record(kSchema).text(kFieldVersion, std::string(kSchemaVersion)).line();
    out += Record(kMachine)
               .text(kFieldId, project.machineId)
               .text(kFieldName, project.machineName)
               .line();
    out += Record(kMaterial)
               .text(kFieldId, project.materialId)
               .text(kFieldName3, project.materialName3)
               .text(kFieldName1, project.materialName1)
               .text(kFieldName2, project.materialName2)
               .text(kFieldUuid1, project.materialUuid1)
               .line();
    // All four dimensions are written for both shapes, so the id field is what tells a reader
    // which of them apply.
    out += Record(kStock)
               .text(kFieldId, std::string(project.cuboidStock ? kStockCuboid : kStockCylinder))
               .number(kFieldLength, project.stockLength)
               .number(kFieldWidth, project.stockWidth)
               .number(kFieldHeight, project.stockHeight)
               .number(kFieldDiameter, project.stockDiameter)
               .line();
    const Origin origin = originOf(project.originId, project);
    out += Record(kOrigin)
               .integer(kFieldId, project.originId)
               .text(kFieldTypeName, std::string(origin.name))
               .number(kFieldX, single(origin.x))
               .number(kFieldY, single(origin.y))
               .number(kFieldZ, single(origin.z))
               .line();
    out += Record(kCam)
               .text(kFieldId, std::string(kCamName))
               .text(kFieldName, std::string(kCamName))
               .text(kFieldVersion, project.camVersion)
               .line();
    out += Record(kUnit).text(kFieldValue, std::string(kUnitMillimetres)).line();
    out += Record(kMaxFeedRate).number(kFieldValue, project.maxFeedRate).line();

    // One line per distinct tool: the same tool in several operations is named once.
    std::vector<std::string> tools;
    double seconds = 0.0;
    // Laser operations count here too: their time enters the sum, and tools they list get TOOL
    // records.
    for (const ExportOperation &operation : operations) {
        for (const ExportTool &tool : operation.tools)
            tools.push_back(toolLine(tool));
        seconds += operation.processingTime;
    }
    // std::unique only drops equal neighbours, so the sort must come first. The order is that of
    // text, not of numbers: tool 10 comes before tool 2.
    std::sort(tools.begin(), tools.end());
    tools.erase(std::unique(tools.begin(), tools.end()), tools.end());
    for (const std::string &line : tools)
        out += line;
    out += Record(kTime).number(kFieldSeconds, seconds).line();

    for (std::size_t i = 0; i < operations.size(); ++i) {
        const ExportOperation &operation = operations[i];
        // Numbers count operations from 1, not records. A first operation with tools 3 and 5
        // followed by a laser one gives the number and tool pairs 1/3, 1/5 and 2/0. An operation
        // that is no laser and lists no tools writes no record but still uses up its number.
        const auto number = static_cast<std::int64_t>(i + 1);
        auto toolpath = [&](std::int64_t toolNumber) {
            return Record(kToolpath)
                .integer(kFieldNumber, number)
                .integer(kFieldToolNumber, toolNumber)
                .text(kFieldName, operation.name)
                .line();
        };
        // A laser operation burns with the laser whatever tools it lists.
        if (operation.isLaser()) {
            out += toolpath(0);
            continue;
        }
        for (const ExportTool &tool : operation.tools)
            out += toolpath(tool.number);
    }
    out += Record(kEnd).line();
    // The rings of a rotary relief wind A on turn after turn; the program brings it back within
    // a turn only at the end.
    const bool winds = std::any_of(operations.begin(), operations.end(),
                                   [](const ExportOperation &o) {
                                       return o.type == PathType::kRotationRelief;
                                   });
    // Added after the END record and without the record prefix, so it is no part of the header
    // block.
    if (winds)
        out += kContinuousRotaryNote;
    return out;
}

std::string headerNumber(double value)
{
    // QByteArray formats without regard to the locale, so the decimal sign is a point on every
    // system.
    return QByteArray::number(value, 'g', 6).toStdString();
}

// Returns the first clash in operation order. Differences lost in six-digit rounding do not count:
// diameters 3 and 3.0000001 both print as 3.
std::optional<std::int32_t> sharedToolNumber(const std::vector<ExportOperation> &operations)
{
    std::map<std::int32_t, std::string> records;
    for (const ExportOperation &operation : operations) {
        for (const ExportTool &tool : operation.tools) {
            const std::string record = toolLine(tool);
            // emplace leaves an existing entry alone, so each later tool is compared with the
            // first one seen under its number. The same tool used again gives equal text and
            // passes.
            const auto [at, added] = records.emplace(tool.number, record);
            if (!added && at->second != record)
                return tool.number;
        }
    }
    return std::nullopt;
}

} // namespace gcode
