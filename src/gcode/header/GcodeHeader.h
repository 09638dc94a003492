#pragma once

#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One header line ";@FNK|NAME|key=value|key=value": the name runs to the next "|", each field
// to the next "|" or the line end and splits at its first "="; empty fields and fields without
// "=" are left out, and of a repeated key the later value counts. A "|" or a backslash escaped by
// a backslash belongs to its value and "\xHH" is that byte (a line break, say), as the export
// writes them; a bare "|" in a value written by anything else makes further fields.
struct GcodeHeaderRecord
{
    std::string name;
    std::map<std::string, std::string> fields;

    // The value of `key`, or null when the record has no such field.
    const std::string *field(std::string_view key) const;
};

// Splits `line` (trailing line-end characters and blanks ignored); false when it does not
// begin with ";@FNK|".
bool parseGcodeHeaderRecord(std::string_view line, GcodeHeaderRecord &record);

// A TOOL record of the header. Lengths in mm, angles in degrees.
struct GcodeHeaderTool
{
    int number = 0;
    std::string id;
    std::string name;
    // As written: "Ball Nose", "Flat End", "V-Bit", "Engraving", "Bull Nose", "Drill",
    // "Thread", "Tapered Ball Nose" or empty.
    std::string type;
    double handleDiameter = 0;
    double stickLength = 0;
    double shoulderLength = 0;
    double fluteLength = 0;
    double diameter = 0;
    double tipDiameter = 0;
    double cornerRadius = 0;
    double angle = 0;
    double halfAngle = 0;
};

// A TOOLPATH record: one per operation and tool; laser operations name tool 0.
struct GcodeHeaderToolpath
{
    int number = 0;
    int toolNumber = 0;
    std::string name;
};

// The header block at the start of an exported program, read back into its fields. Numbers
// that do not convert keep 0 and leave a note; records the reader does not know are skipped.
struct GcodeHeader
{
    // Some header record was found; false for plain G-code.
    bool present = false;
    // The END record closed the block.
    bool complete = false;

    std::string schemaVersion;
    std::string machineId;
    std::string machineName;
    std::string materialId;
    std::string materialName3;
    std::string materialName1;
    std::string materialName2;
    std::string materialUuid1;

    bool hasStock = false;
    // "cuboid" or "cylinder".
    std::string stockShape;
    double stockLength = 0;
    double stockWidth = 0;
    double stockHeight = 0;
    double stockDiameter = 0;

    bool hasOrigin = false;
    int originId = 0;
    std::string originTypeName;
    // Program origin relative to the stock centre, mm.
    double originX = 0;
    double originY = 0;
    double originZ = 0;

    std::string camId;
    std::string camName;
    std::string camVersion;
    std::string unit;
    // mm/min; 0 when the header gives none.
    double maxFeedRate = 0;
    double timeSeconds = 0;

    std::vector<GcodeHeaderTool> tools;
    std::vector<GcodeHeaderToolpath> toolpaths;

    // One English line per field that did not convert, with its line number.
    std::vector<std::string> notes;
};

// Reads the header at the start of `in`: empty lines are passed over, records are taken until
// the END record or the first line that is no header record. The stream is read past the
// header; where it stands afterwards is unspecified.
GcodeHeader readGcodeHeader(std::istream &in);
