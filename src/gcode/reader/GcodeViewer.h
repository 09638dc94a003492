#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class GcodeMotionParser;

// Turns a G-code file into what a preview of it needs. This stage holds the header readers
// that the motion parser and the viewer's scan use.
class GcodeViewer
{
public:
    // Processes one line for `parser` (see GcodeMotionParser::interpretLine).
    static void interpretLine(GcodeMotionParser &parser, std::string_view line,
                              std::int32_t lineNumber);
    // Reads a ";@FNK|" line into `parser`: STOCK sets the stock size, TOOL a tool shape.
    // Returns the record's fields. Throws GcodeError when a number a TOOL record needs does
    // not convert ("invalid stof argument", "stof argument out of range").
    static std::map<std::string, std::string>
    parseHeaderLine(GcodeMotionParser &parser, std::string_view line, std::int64_t lineNumber = 0);
    // The positive value of a ";@FNK|MAXFEEDRATE|value=..." line (mm/min); false for any
    // other line or a value that is not positive. Never throws.
    static bool readHeaderMaxFeed(std::string_view line, float &value);
};
