#pragma once

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbFabricationFile.h>

#include <geometry/ClipTypes.h>

#include <string>
#include <vector>

namespace pcbtest {

constexpr double kPi = 3.14159265358979323846;

// Reads text as a file with the given suffix (with its dot); fails the test when the
// reader declines it.
PcbFabricationFile read(const std::string &text, const std::string &extension = ".gbr");
// The assembled copper (or drill) area of the text, mm².
double area(const std::string &text, const std::string &extension = ".gbr");
std::vector<FabricationShape> shapes(const std::string &text,
                                     const std::string &extension = ".gbr");
// Metric 3.6 header with the given aperture definitions, ahead of the body.
std::string gerber(const std::string &apertures, const std::string &body);

// The axis-aligned rectangle from (x0, y0) to (x1, y1), counter-clockwise when x0 < x1 and
// y0 < y1; and a ring's points in the other order.
Clip::PathD rect(double x0, double y0, double x1, double y1);
Clip::PathD reversed(Clip::PathD path);
// A circle of n points about (cx, cy), counter-clockwise, the first at angle 0.
Clip::PathD circle(double cx, double cy, double r, int n);

// A copper layer of gerbv's examples (Debian's gerbv package) as one region, on a board 1.5
// larger all round. False when the example is not installed or not read.
struct RealLayer
{
    Clip::PathsD copper;
    Clip::PathsD board;
};
bool readLayer(const char *name, RealLayer &layer);
// A square window of the layer about the middle of its copper, where it is densest: the copper
// clipped to it, on a board 0.7 larger all round.
void cropLayerMiddle(RealLayer &layer, double size);

} // namespace pcbtest
