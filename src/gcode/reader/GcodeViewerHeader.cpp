// The header and comment reading of the viewer and the motion parser.

#include "GcodeViewer.h"

#include "../header/GcodeHeader.h"
#include "GcodeMotionParser.h"
#include "../internal/GcodeKeys.h"
#include "internal/GcodeText.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

// A missing field goes to the conversion as empty text, so absence is judged the same way as a
// malformed number and reported with the line number.
float headerFloat(const GcodeHeaderRecord &record, std::string_view key, std::int64_t lineNumber)
{
    const std::string *value = record.field(key);
    return GcodeText::floatOrThrow(value ? std::string_view(*value) : std::string_view(),
                                   lineNumber);
}

// The tolerant counterpart of headerFloat: a missing or unconvertible field gives 0 instead of an
// error. Negative sizes pass through unchanged.
double headerSize(const GcodeHeaderRecord &record, std::string_view key)
{
    const std::string *value = record.field(key);
    double result = 0;
    if (!value || GcodeText::toDouble(*value, result) != GcodeText::Conversion::Ok)
        return 0;
    return result;
}

} // namespace

void GcodeViewer::interpretLine(GcodeMotionParser &parser, std::string_view line,
                                std::int32_t lineNumber)
{
    parser.interpretLine(line, lineNumber);
}

// A line that is no header record gives an empty map, and a record of another name returns its
// fields with the parser untouched. A tool shape is built in a local and stored last, so a number
// that throws midway leaves the parser's earlier shape for that tool in place.
std::map<std::string, std::string> GcodeViewer::parseHeaderLine(GcodeMotionParser &parser,
                                                                std::string_view line,
                                                                std::int64_t lineNumber)
{
    GcodeHeaderRecord record;
    if (!parseGcodeHeaderRecord(line, record))
        return {};
    if (record.name == GcodeKeys::kStock) {
        // Sizes keep their fraction: a 150.5 mm stock is not a 150 mm one.
        parser.stockLength = headerSize(record, GcodeKeys::kFieldLength);
        // A dimension the record lacks overwrites the parser's earlier value with 0.
        parser.stockWidth = headerSize(record, GcodeKeys::kFieldWidth);
        parser.stockHeight = headerSize(record, GcodeKeys::kFieldHeight);
    } else if (record.name == GcodeKeys::kTool) {
        const std::string *numberText = record.field(GcodeKeys::kFieldNumber);
        GcodeToolShape shape;
        // A record without a number field is stored as tool 0.
        shape.number = numberText ? GcodeText::lenientInt(*numberText) : 0;
        const std::string *typeText = record.field(GcodeKeys::kFieldType);
        const std::string_view type = typeText ? std::string_view(*typeText) : std::string_view();
        // Read before the type is looked at, so a record of an unknown type needs a convertible
        // diameter too.
        const float diameter = headerFloat(record, GcodeKeys::kFieldDiameter, lineNumber);
        if (type == GcodeKeys::kFlatEnd) {
            shape.kind = 1;
            shape.radius = diameter * 0.5f;
            shape.topRadius = 1.2f;
            shape.height = headerFloat(record, GcodeKeys::kFieldFluteLength, lineNumber);
        } else if (type == GcodeKeys::kVBit || type == GcodeKeys::kEngraving) {
            const float angle = headerFloat(record, GcodeKeys::kFieldAngle, lineNumber);
            const float halfAngle = headerFloat(record, GcodeKeys::kFieldHalfAngle, lineNumber);
            shape.kind = 2;
            shape.topRadius = diameter * 0.5f;
            shape.radius = 0.1f;
            // The wider of half the full angle and the given half angle wins, so a record may
            // leave either at 0. Diameter 6 with angle 60 gives a top radius of 3, a slope of tan
            // 30 = 0.577 and a height of about 5.2.
            const double slope =
                std::tan(std::max(angle * 0.5, double(halfAngle)) * kDegreesToRadians);
            const double height = shape.topRadius / slope;
            // A flat cone (angle 0) has no height of its own: keep the flute length.
            shape.height = std::isfinite(height) && height > 0
                               ? float(height)
                               : headerFloat(record, GcodeKeys::kFieldFluteLength, lineNumber);
        } else if (type == GcodeKeys::kTaperedBallNose || type == GcodeKeys::kTaperedBallEnd ||
                   type == GcodeKeys::kTaperedFlatEnd) {
            // The diameter is the shank's: the tip is the corner radius or the tip diameter.
            // Fields an older program may lack read as 0.
            const float corner = float(headerSize(record, GcodeKeys::kFieldCornerRadius));
            const float tip = float(headerSize(record, GcodeKeys::kFieldTipDiameter)) * 0.5f;
            const float halfAngle = float(headerSize(record, GcodeKeys::kFieldHalfAngle));
            const float shank = diameter * 0.5f;
            const bool ball = type != GcodeKeys::kTaperedFlatEnd;
            // A ball type prefers its corner radius, then half the tip diameter, then the shank
            // radius; the flat type skips the corner. With corner 0, tip diameter 1 and diameter 6
            // the end is 0.5; with no tip either it is 3.
            const float end = ball && corner > 0.0f ? corner : tip > 0.0f ? tip : shank;
            const float flute = headerFloat(record, GcodeKeys::kFieldFluteLength, lineNumber);
            if (ball) {
                shape.kind = 3;
                shape.radius = end;
                shape.topRadius = std::max(shank, end);
                // Kept short of 90 degrees, where the tangent has no finite value.
                shape.halfAngle = std::clamp(halfAngle, 0.0f, 89.0f);
                shape.height = flute;
            } else {
                // A cone from the flat tip to the shank.
                shape.kind = 2;
                shape.radius = end;
                shape.topRadius = std::max(shank, end);
                const double slope = std::tan(double(halfAngle) * kDegreesToRadians);
                // Tip radius 0.5, shank radius 3 and half angle 10 give 2.5 / 0.176, about 14.2.
                // Equal radii give 0, or NaN when the angle is 0 as well, and both fall back to
                // the flute length.
                const double height = (shape.topRadius - shape.radius) / slope;
                shape.height = std::isfinite(height) && height > 0 ? float(height) : flute;
            }
        } else {
            // Any other type keeps the flat end's dimensions but is marked with kind 0.
            shape.kind = 0;
            shape.radius = diameter * 0.5f;
            shape.topRadius = 1.2f;
            shape.height = headerFloat(record, GcodeKeys::kFieldFluteLength, lineNumber);
        }
        // A later record with the same number replaces the earlier shape.
        parser.toolShapes[shape.number] = shape;
    }
    return record.fields;
}

// The output is written only on success, so the caller's value survives a false return.
bool GcodeViewer::readHeaderMaxFeed(std::string_view line, float &value)
{
    const std::string_view trimmed = GcodeText::trimLine(line);
    if (!GcodeText::startsWith(trimmed, GcodeKeys::kMaxFeedLine))
        return false;
    std::string_view rest = trimmed.substr(GcodeKeys::kMaxFeedLine.size());
    constexpr std::string_view kValueKey = "value=";
    while (!rest.empty()) {
        const std::size_t bar = rest.find('|');
        const std::string_view field = rest.substr(0, bar);
        // Without a further bar the remainder becomes empty, which ends the loop after this field.
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
        if (!GcodeText::startsWith(field, kValueKey))
            continue;
        float feed = 0;
        if (GcodeText::toFloat(field.substr(kValueKey.size()), feed) != GcodeText::Conversion::Ok)
            return false;
        // A zero or negative value does not end the search, while an unconvertible one does:
        // "value=0|value=1200" gives 1200.
        if (feed > 0) {
            value = feed;
            return true;
        }
    }
    return false;
}
