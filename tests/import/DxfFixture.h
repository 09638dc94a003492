/*
 * Builds DXF text piece by piece, so that a test can state a drawing in one expression. The entity
 * helpers return records as strings; these are concatenated, wrapped by block() where they belong
 * to a block, and handed to drawing(), which adds the sections and the end mark. Nothing is
 * checked on the way, so a test can also write values that no drawing program would.
 */
#pragma once

// Small DXF drawings written by the tests: entity records as group code and
// value lines, wrapped in a BLOCKS and an ENTITIES section.

#include <QString>

#include <initializer_list>
#include <string>
#include <utility>

namespace dxftest {

// Seventeen significant digits bring a double back bit for bit, so the text does not blur cases
// whose values differ in the last places.
inline std::string num(double v)
{
    return QString::number(v, 'g', 17).toStdString();
}

// One entity or block record: "0\n<type>\n" followed by the group pairs.
inline std::string record(const std::string &type,
                          std::initializer_list<std::pair<int, std::string>> groups)
{
    std::string s = "0\n" + type + "\n";
    for (const auto &[code, value] : groups)
        s += std::to_string(code) + "\n" + value + "\n";
    return s;
}

inline std::string line(const std::string &layer, double x1, double y1, double x2, double y2)
{
    return record("LINE", {{8, layer},
                           {10, num(x1)},
                           {20, num(y1)},
                           {30, "0"},
                           {11, num(x2)},
                           {21, num(y2)},
                           {31, "0"}});
}

// Angles are in degrees and run counter-clockwise from a0 to a1. ez is the z part of the extrusion
// direction: -1 stands for an entity seen from below.
inline std::string arc(const std::string &layer, double cx, double cy, double r, double a0,
                       double a1, double ez = 1.0)
{
    return record("ARC", {{8, layer},
                          {10, num(cx)},
                          {20, num(cy)},
                          {30, "0"},
                          {40, num(r)},
                          {50, num(a0)},
                          {51, num(a1)},
                          {210, "0"},
                          {220, "0"},
                          {230, num(ez)}});
}

inline std::string circle(const std::string &layer, double cx, double cy, double r)
{
    return record("CIRCLE", {{8, layer}, {10, num(cx)}, {20, num(cy)}, {30, "0"}, {40, num(r)}});
}

// The entities sit between BLOCK and ENDBLK in their own coordinates, and (bx, by) is the point
// that an insertion puts at its position.
inline std::string block(const std::string &name, double bx, double by, const std::string &entities)
{
    return record("BLOCK", {{8, "0"},
                            {2, name},
                            {70, "0"},
                            {10, num(bx)},
                            {20, num(by)},
                            {30, "0"},
                            {3, name}}) +
           entities + record("ENDBLK", {{8, "0"}});
}

// Tests fill this by position, as in Insert{"B", 10, 10, 90}, so the order of the members is part
// of its use: a new one belongs at the end.
struct Insert
{
    std::string name;
    double x = 0.0;
    double y = 0.0;
    double rotation = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double ez = 1.0;
    int columns = 1;
    int rows = 1;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
};

inline std::string insert(const Insert &i)
{
    std::string array;
    // The array groups are written only when there is more than one cell, so a plain insertion
    // tests the reader's defaults for them.
    if (i.columns != 1 || i.rows != 1)
        array = "70\n" + std::to_string(i.columns) + "\n71\n" + std::to_string(i.rows) +
                "\n44\n" + num(i.columnSpacing) + "\n45\n" + num(i.rowSpacing) + "\n";
    return record("INSERT", {{8, "0"},
                             {2, i.name},
                             {10, num(i.x)},
                             {20, num(i.y)},
                             {30, "0"},
                             {41, num(i.scaleX)},
                             {42, num(i.scaleY)},
                             {43, "1"},
                             {50, num(i.rotation)},
                             {210, "0"},
                             {220, "0"},
                             {230, num(i.ez)}}) +
           array;
}

inline std::string drawing(const std::string &entities, const std::string &blocks = {})
{
    // Blocks are written ahead of the entities that insert them. Without any, the BLOCKS section
    // is left out altogether.
    std::string s;
    if (!blocks.empty())
        s += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
    s += "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    return s;
}

} // namespace dxftest
