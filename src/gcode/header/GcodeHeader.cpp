/*
 * Reads the records at the top of a program into a GcodeHeader. readGcodeHeader takes the lines
 * one by one, parseGcodeHeaderRecord splits each into a name and fields, and takeRecord stores the
 * fields that belong to that name. Reading ends at the end record, at the first non-blank line
 * that is no record, at a truncated line or at the line limit, and what was stored before stays. A
 * bad number does not end it: the value becomes 0 and a note is added.
 */
#include "GcodeHeader.h"

#include "../internal/GcodeKeys.h"
#include "../reader/internal/GcodeText.h"
#include "internal/HeaderFields.h"

#include <cstdint>

namespace {

// The header is a few dozen lines; a longer run of records is no header this reader knows.
constexpr int kMaxHeaderLines = 100000;

// Typed access to the fields of one record. It holds references only, so it must not outlive the
// record and header it was made from; its const methods still add notes to that header.
struct HeaderFieldReader
{
    const GcodeHeaderRecord &record;
    std::int64_t line;
    GcodeHeader &header;

    std::string text(std::string_view key) const
    {
        const std::string *value = record.field(key);
        return value ? *value : std::string();
    }

    // A missing or empty field gives 0 silently, while text that does not convert gives 0 and a
    // note, so a caller can tell the two apart only by the notes.
    double number(std::string_view key) const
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

    int integer(std::string_view key) const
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

    void note(std::string_view key, const std::string &value) const
    {
        header.notes.push_back("line " + std::to_string(line) + ": " + record.name + " " +
                               std::string(key) + "=\"" + value + "\" is not a number");
    }
};

void takeRecord(const GcodeHeaderRecord &record, std::int64_t line, GcodeHeader &header)
{
    using namespace GcodeKeys;
    const HeaderFieldReader read{record, line, header};
    const std::string_view name = record.name;
    // A name without a branch is skipped without a note. When a record with single values is
    // repeated, the last one wins, missing fields included, since they overwrite with empty text
    // or 0; tools and toolpaths are appended instead, duplicates too.
    if (name == kSchema) {
        header.schemaVersion = read.text(kFieldVersion);
    } else if (name == kMachine) {
        header.machineId = read.text(kFieldId);
        header.machineName = read.text(kFieldName);
    } else if (name == kMaterial) {
        header.materialId = read.text(kFieldId);
        header.materialName3 = read.text(kFieldName3);
        header.materialName1 = read.text(kFieldName1);
        header.materialName2 = read.text(kFieldName2);
        header.materialUuid1 = read.text(kFieldUuid1);
    } else if (name == kStock) {
        // Set by the record's presence, not by its fields, so a stock with all sizes 0 can still
        // count as given.
        header.hasStock = true;
        header.stockShape = read.text(kFieldId);
        header.stockLength = read.number(kFieldLength);
        header.stockWidth = read.number(kFieldWidth);
        header.stockHeight = read.number(kFieldHeight);
        header.stockDiameter = read.number(kFieldDiameter);
    } else if (name == kOrigin) {
        header.hasOrigin = true;
        header.originId = read.integer(kFieldId);
        header.originTypeName = read.text(kFieldTypeName);
        header.originX = read.number(kFieldX);
        header.originY = read.number(kFieldY);
        header.originZ = read.number(kFieldZ);
    } else if (name == kCam) {
        header.camId = read.text(kFieldId);
        header.camName = read.text(kFieldName);
        header.camVersion = read.text(kFieldVersion);
    } else if (name == kUnit) {
        header.unit = read.text(kFieldValue);
    } else if (name == kMaxFeedRate) {
        header.maxFeedRate = read.number(kFieldValue);
    } else if (name == kTime) {
        header.timeSeconds = read.number(kFieldSeconds);
    } else if (name == kTool) {
        GcodeHeaderTool tool;
        tool.number = read.integer(kFieldNumber);
        tool.id = read.text(kFieldId);
        tool.name = read.text(kFieldName);
        tool.type = read.text(kFieldType);
        tool.handleDiameter = read.number(kFieldHandleDiameter);
        tool.stickLength = read.number(kFieldStickLength);
        tool.shoulderLength = read.number(kFieldShoulderLength);
        tool.fluteLength = read.number(kFieldFluteLength);
        tool.diameter = read.number(kFieldDiameter);
        tool.tipDiameter = read.number(kFieldTipDiameter);
        tool.cornerRadius = read.number(kFieldCornerRadius);
        tool.angle = read.number(kFieldAngle);
        tool.halfAngle = read.number(kFieldHalfAngle);
        header.tools.push_back(std::move(tool));
    } else if (name == kToolpath) {
        GcodeHeaderToolpath toolpath;
        toolpath.number = read.integer(kFieldNumber);
        // Stored as read; it is not matched against the tools collected so far, so the order of
        // tool and toolpath records does not matter.
        toolpath.toolNumber = read.integer(kFieldToolNumber);
        toolpath.name = read.text(kFieldName);
        header.toolpaths.push_back(std::move(toolpath));
    }
}

} // namespace

// Null means the key is absent, which differs from a present but empty value. The pointer refers
// into this record and must not be kept once its fields change.
const std::string *GcodeHeaderRecord::field(std::string_view key) const
{
    const auto it = fields.find(std::string(key));
    return it == fields.end() ? nullptr : &it->second;
}

bool parseGcodeHeaderRecord(std::string_view line, GcodeHeaderRecord &record)
{
    // A line without the prefix returns before the record is touched, so it then still holds its
    // earlier content.
    const std::string_view trimmed = GcodeText::trimLine(line);
    if (!GcodeText::startsWith(trimmed, GcodeKeys::kRecordPrefix))
        return false;
    HeaderFields::splitRecord(trimmed.substr(GcodeKeys::kRecordPrefix.size()), record);
    return true;
}

GcodeHeader readGcodeHeader(std::istream &in)
{
    GcodeHeader header;
    GcodeText::LineReader reader(in);
    GcodeHeaderRecord record;
    std::string_view line;
    std::int64_t number = 0;
    // The limit is tested before the next line is taken. Blank lines count as well, which keeps
    // the numbers in the notes equal to the line's position in the input.
    while (number < kMaxHeaderLines && reader.next(line)) {
        ++number;
        if (GcodeText::trimLine(line).empty())
            continue;
        // A truncated line is rejected before it is parsed, since its last field could be cut
        // short. The line that ends the loop has already been taken from the reader.
        if (reader.truncated() || !parseGcodeHeaderRecord(line, record))
            break;
        // Set before the end record is looked for, so a header of nothing but that record is both
        // present and complete; input that stops earlier leaves complete unset.
        header.present = true;
        if (record.name == GcodeKeys::kEnd) {
            header.complete = true;
            break;
        }
        takeRecord(record, number, header);
    }
    return header;
}
