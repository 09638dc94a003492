/*
 * Turns fabrication text or installed example files into copper geometry for the tests. read()
 * parses a text, and shapes() and area() build on it in turn, so a declined text fails the calling
 * test whichever one it used. readLayer() takes a whole file to merged contours plus a board
 * rectangle, and cropLayerMiddle() then replaces both with a smaller window.
 */
#include "PcbTestSupport.h"

#include <pcb/PcbCopperContours.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbGapGeometry.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pcbtest {

PcbFabricationFile read(const std::string &text, const std::string &extension)
{
    PcbFabricationFile file;
    // EXPECT, because ASSERT's bare return does not compile in a function with a result. After a
    // failure the caller still gets the file as the reader left it.
    EXPECT_TRUE(readPcbFabricationText(file, text, extension));
    return file;
}

std::vector<FabricationShape> shapes(const std::string &text, const std::string &extension)
{
    return buildLayerShapes(read(text, extension));
}

double area(const std::string &text, const std::string &extension)
{
    return shapesArea(shapes(text, extension));
}

Clip::PathD rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Clip::PathD reversed(Clip::PathD path)
{
    std::reverse(path.begin(), path.end());
    return path;
}

Clip::PathD circle(double cx, double cy, double r, int n)
{
    Clip::PathD path;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        path.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return path;
}

bool readLayer(const char *name, RealLayer &layer)
{
    const QString path = QStringLiteral("/usr/share/doc/gerbv/examples/") + name;
    if (!QFileInfo::exists(path))
        return false;
    PcbFabricationFile file;
    if (!readPcbFabricationFile(file, path))
        return false;
    Clip::PathsD rings;
    PcbBounds box;
    for (const FabricationShape &shape : buildLayerShapes(file)) {
        Clip::PathD ring;
        for (const ShapePoint &p : shape.points)
            if (ring.empty() || ring.back() != Clip::PointD{p.x, p.y})
                ring.push_back({p.x, p.y});
        // A ring closes implicitly, so a last point that repeats the first goes.
        if (ring.size() > 1 && ring.front() == ring.back())
            ring.pop_back();
        for (const Clip::PointD &p : ring)
            box.add(p);
        if (ring.size() >= 3)
            rings.push_back(ring);
    }
    layer.copper = pcbMergeObjectContours({rings}).rings;
    layer.board = {rect(box.minX - 1.5, box.minY - 1.5, box.maxX + 1.5, box.maxY + 1.5)};
    return true;
}

void cropLayerMiddle(RealLayer &layer, double size)
{
    PcbBounds box;
    for (const Clip::PathD &path : layer.copper)
        for (const Clip::PointD &p : path)
            box.add(p);
    // The window keeps the centre: copper from 0 to 10 with size 4 starts at (10 - 4) / 2 = 3 and
    // ends at 7.
    const double x = (box.minX + box.maxX - size) / 2, y = (box.minY + box.maxY - size) / 2;
    layer.copper = pcbIntersection(layer.copper, {rect(x, y, x + size, y + size)});
    layer.board = {rect(x - 0.7, y - 0.7, x + size + 0.7, y + size + 0.7)};
}

std::string gerber(const std::string &apertures, const std::string &body)
{
    return "%FSLAX36Y36*%\n%MOMM*%\n" + apertures + "\n" + body + "\nM02*\n";
}

} // namespace pcbtest
