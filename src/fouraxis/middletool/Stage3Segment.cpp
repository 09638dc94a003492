/*
 * Turns cutting segments into CSV rows and back, and rounds coordinates to the precision of those
 * rows. Rounding goes through the same fixed notation with 6 decimals that the rows use, so a
 * rounded value and its printed text agree. Writer, header and parser share one column order and
 * have to change together.
 */
#include "Stage3Segment.h"

#include "MiddleRegionRecords.h"

#include <charconv>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace fouraxis::middletool {

const char *const kMiddleIntersectionsCsvHeader =
    "slice_role,slice_layer,polygon_id,offset_level,segment_id,x0_mm,y0_mm,z0_mm,x1_mm,y1_mm,"
    "z1_mm,dir0_x,dir0_y,dir0_z,dir1_x,dir1_y,dir1_z";

std::string middleIntersectionsCsvRow(const Stage3Segment &s)
{
    std::ostringstream row;
    // The classic locale keeps the decimal point; a decimal comma would split a number into two
    // fields.
    row.imbue(std::locale::classic());
    row << std::fixed << std::setprecision(6) << "layer," << s.slice_layer << ',' << s.polygon_id
        << ',' << s.offset_level << ',' << s.segment_id << ',' << s.x0 << ',' << s.y0 << ',' << s.z0
        << ',' << s.x1 << ',' << s.y1 << ',' << s.z1 << ',' << s.dir0[0] << ',' << s.dir0[1] << ','
        << s.dir0[2] << ',' << s.dir1[0] << ',' << s.dir1[1] << ',' << s.dir1[2] << '\n';
    return row.str();
}

std::vector<Stage3Segment> parseMiddleIntersectionsCsv(const std::string &text)
{
    std::vector<Stage3Segment> segments;
    forEachMiddleCsvRow(text, kMiddleIntersectionsCsvHeader, "Invalid middle intersections header",
                        [&segments](const std::vector<std::string> &f) {
                            // The count also guards the reads below, which go up to f[16].
                            if (f.size() != 17)
                                return;
                            Stage3Segment s;
                            s.slice_layer = csvInt32(f[1]);
                            s.polygon_id = csvInt32(f[2]);
                            s.offset_level = csvInt32(f[3]);
                            s.segment_id = csvUint64(f[4]);
                            // Lists the targets in column order, so field 5 + k fills entry k:
                            // f[5] is x0 and f[16] is dir1[2].
                            double *values[] = {&s.x0,      &s.y0,      &s.z0,      &s.x1,
                                                &s.y1,      &s.z1,      &s.dir0[0], &s.dir0[1],
                                                &s.dir0[2], &s.dir1[0], &s.dir1[1], &s.dir1[2]};
                            for (std::size_t k = 0; k < 12; ++k)
                                *values[k] = csvDouble(f[5 + k]);
                            segments.push_back(s);
                        });
    return segments;
}

std::vector<Stage3Segment> readMiddleIntersectionsCsv(const std::filesystem::path &path)
{
    return parseMiddleIntersectionsCsv(readMiddleCsvFile(path, "Cannot read middle intersections"));
}

// 1.23456789 becomes the text 1.234568 and then the double nearest to it. Rounding a second time
// changes nothing. A tiny negative value such as -0.0000001 comes back as negative zero.
double roundCoordinate(double v)
{
    // The longest fixed text of a double with 6 decimals, sign included, and a terminator.
    char text[318];
    const auto written =
        std::to_chars(text, text + sizeof(text) - 1, v, std::chars_format::fixed, 6);
    if (written.ec != std::errc())
        throw std::runtime_error("Middle coordinate formatting failed");
    double out = 0;
    const auto read = std::from_chars(text, written.ptr, out);
    // The pointer check makes sure the whole text was consumed, not just a leading part.
    if (read.ec != std::errc() || read.ptr != written.ptr)
        throw std::runtime_error("Middle coordinate conversion failed");
    return out;
}

// The returned reference is the argument itself, so it must not outlive the caller's point.
std::array<double, 3> &roundPoint(std::array<double, 3> &point)
{
    for (double &c : point)
        c = roundCoordinate(c);
    return point;
}

} // namespace fouraxis::middletool
