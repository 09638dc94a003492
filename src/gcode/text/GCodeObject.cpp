/*
 * Renders each command type as fixed G-code text, with the numbers filled in by appendShortest.
 * Each piece ends in a newline, so the texts can be joined as they are. The start and header texts
 * set absolute millimetres (G90, G21), which the commands after them rely on and do not repeat.
 */
#include "GCodeObject.h"

#include "GcodeNumbers.h"

namespace gcode {

std::string GImageCodeStart::toGcode() const
{
    std::string out = "G90 G17 G21\nM05\n";
    appendShortest(out, "G0 X{} Y{} Z{} F{}\n", point.x, point.y, point.z, feed);
    return out;
}

std::string GImageCodeMove::toGcode() const
{
    std::string out = "M05 S0\n";
    appendShortest(out, "G0 X{} Y{} Z{}\n", point.x, point.y, point.z);
    return out;
}

std::string GImageCodeLaserON::toGcode() const
{
    std::string out = "M03 S1\n";
    appendShortest(out, "G1 X{} Y{} Z{}\n", point.x, point.y, point.z);
    return out;
}

std::string GImageCodeLaserOff::toGcode() const
{
    std::string out = "M05 S0\n";
    appendShortest(out, "G1 X{} Y{} Z{}\n", point.x, point.y, point.z);
    return out;
}

std::string GImageCodeEnd::toGcode() const
{
    return "M05 S0\nM02\n";
}

std::string GCodeArc::toGcode() const
{
    std::string out;
    appendShortest(out, "{} X{} Y{} Z{} i{} j{} f{}\n", clockwise ? "G02" : "G03", point.x, point.y, point.z,
        i, j, feed);
    return out;
}

std::string GCodePolyline::toGcode() const
{
    std::string out;
    // No points give an empty text. The inherited point is not written here, yet
    // GCodeProgram::toText passes it on as the next command's previous.
    for (const glm::vec3 &p : points) {
        if (rapid)
            appendShortest(out, "G0 X{} Y{} Z{}\n", p.x, p.y, p.z);
        else
            appendShortest(out, "G01 X{} Y{} Z{} F{}\n", p.x, p.y, p.z, feed);
    }
    return out;
}

std::string GCodeHeader::toGcode() const
{
    std::string out = "G90 G21\n";
    appendShortest(out, "G0 X{} Y{} Z{} F{}\n", point.x, point.y, point.z, feed);
    return out;
}

} // namespace gcode
