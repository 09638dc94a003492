/*
 * Reads the run of header records at the start of a G-code stream into one GcodeHeader.
 * readGcodeHeader pulls the lines, parseGcodeHeaderRecord splits each into a name and fields, and
 * takeRecord copies the fields its name calls for. A malformed number does not stop the reading:
 * it becomes 0 and leaves a note in the header.
 */
#include "GcodeHeader.h"

#include "internal/GcodeKeys.h"
#include "internal/GcodeText.h"

#include <cstdint>

namespace {

// The header is a few dozen lines; a longer run of records is no header this reader knows.
constexpr int kMaxHeaderLines = 100000;

// Holds references to the record and the header, so it must not outlive either. Its const methods
// can still add to header.notes, since the header is reached through a reference.
struct HeaderFieldReader
{
    const GcodeHeaderRecord &record;
    std::int64_t line;
    GcodeHeader &header;

    std::string text(const char *key) const
    {
        const std::string *value = record.field(key);
        return value ? *value : std::string();
    }

    // A missing or empty field gives 0 silently, a malformed one gives 0 with a note, so 0 alone
    // does not tell a caller which case it was.
    double number(const char *key) const
    {
        const std::string *value = record.field(key);
        double result = 0;
        if (!value || value->empty())
            return 0;
        if (GcodeText::toDouble(*value, result) != GcodeText::Conversion::Ok) {
            note(key, *value);
            return 0;
        }
        return result;
    }

    int integer(const char *key) const
    {
        const std::string *value = record.field(key);
        int result = 0;
        if (!value || value->empty())
            return 0;
        if (GcodeText::toInt(*value, result) != GcodeText::Conversion::Ok) {
            note(key, *value);
            return 0;
        }
        return result;
    }

    void note(const char *key, const std::string &value) const
    {
        header.notes.push_back("line " + std::to_string(line) + ": " + record.name + " " + key +
                               "=\"" + value + "\" is not a number");
    }
};

// A repeated record overwrites the earlier one completely: a field it lacks goes back to empty or
// 0. Tools and toolpaths are appended instead, in file order with duplicates kept. A name matching
// no branch changes nothing and leaves no note.
void takeRecord(const GcodeHeaderRecord &record, std::int64_t line, GcodeHeader &header)
{
    using namespace GcodeKeys;
    const HeaderFieldReader read{record, line, header};
    const std::string_view name = record.name;
    if (name == kSchema) {
        header.schemaVersion = read.text("v");
    } else if (name == kMachine) {
        header.machineId = read.text("id");
        header.machineName = read.text("name");
    } else if (name == kMaterial) {
        header.materialId = read.text("id");
        header.materialName3 = read.text("name3");
        header.materialName1 = read.text("name1");
        header.materialName2 = read.text("name2");
        header.materialUuid1 = read.text("uuid1");
    } else if (name == kStock) {
        // Tells a stock record whose sizes all read 0 from a header without one.
        header.hasStock = true;
        header.stockShape = read.text("id");
        header.stockLength = read.number("length");
        header.stockWidth = read.number("width");
        header.stockHeight = read.number("height");
        header.stockDiameter = read.number("diameter");
    } else if (name == kOrigin) {
        header.hasOrigin = true;
        header.originId = read.integer("id");
        header.originTypeName = read.text("type_name");
        header.originX = read.number("x");
        header.originY = read.number("y");
        header.originZ = read.number("z");
    } else if (name == kCam) {
        header.camId = read.text("id");
        header.camName = read.text("name");
        header.camVersion = read.text("v");
    } else if (name == kUnit) {
        header.unit = read.text("value");
    } else if (name == kMaxFeedRate) {
        header.maxFeedRate = read.number("value");
    } else if (name == kTime) {
        header.timeSeconds = read.number("seconds");
    } else if (name == kTool) {
        GcodeHeaderTool tool;
        tool.number = read.integer("number");
        tool.id = read.text("id");
        tool.name = read.text("name");
        tool.type = read.text("type");
        tool.handleDiameter = read.number("handlediameter");
        tool.stickLength = read.number("sticklength");
        tool.shoulderLength = read.number("shoulderlength");
        tool.fluteLength = read.number("flutelength");
        tool.diameter = read.number("diameter");
        tool.tipDiameter = read.number("tipdiameter");
        tool.cornerRadius = read.number("cornerradius");
        tool.angle = read.number("angle");
        tool.halfAngle = read.number("halfAngle");
        header.tools.push_back(std::move(tool));
    } else if (name == kToolpath) {
        GcodeHeaderToolpath toolpath;
        toolpath.number = read.integer("number");
        toolpath.toolNumber = read.integer("tool_number");
        toolpath.name = read.text("name");
        header.toolpaths.push_back(std::move(toolpath));
    }
}

} // namespace

// Null means the field is absent; a present but empty field gives a pointer to an empty string.
// The pointer leads into the record, so use it before the record is refilled.
const std::string *GcodeHeaderRecord::field(const std::string &key) const
{
    const auto it = fields.find(key);
    return it == fields.end() ? nullptr : &it->second;
}

// On false the record is left as it was. True means only that the prefix matched, not that the
// name is known.
bool parseGcodeHeaderRecord(std::string_view line, GcodeHeaderRecord &record)
{
    const std::string_view trimmed = GcodeText::trimLine(line);
    if (!GcodeText::startsWith(trimmed, GcodeKeys::kRecordPrefix))
        return false;
    GcodeText::splitHeaderRecord(trimmed.substr(GcodeKeys::kRecordPrefix.size()), record);
    return true;
}

// `present` without `complete` means that records were found but the run stopped before the end
// record: at another kind of line, at the end of the stream or at the line limit.
GcodeHeader readGcodeHeader(std::istream &in)
{
    GcodeHeader header;
    GcodeText::LineReader reader(in);
    GcodeHeaderRecord record;
    std::string_view line;
    std::int64_t number = 0;
    while (number < kMaxHeaderLines && reader.next(line)) {
        ++number;
        if (GcodeText::trimLine(line).empty())
            continue;
        // Truncation is tested first, so a cut-off line ends the header and its partial fields are
        // never stored.
        if (reader.truncated() || !parseGcodeHeaderRecord(line, record))
            break;
        header.present = true;
        // `present` is already set here, so an end record alone makes a present and complete
        // header.
        if (record.name == GcodeKeys::kEnd) {
            header.complete = true;
            break;
        }
        takeRecord(record, number, header);
    }
    return header;
}
