#pragma once

// A real board side as the program reads and places it, from gerbv's example layers (Debian's
// gerbv package), and every side of those boards the benches and the comparison read.

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbCopperContours.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbGapGeometry.h>

#include <geometry/ClipTypes.h>

#include <QFileInfo>
#include <QString>

#include <chrono>
#include <string>
#include <vector>

namespace pcbsides {

struct Layer
{
    std::vector<float> segments;
    // With what the merge found of it, handed to its split as the program hands it.
    PcbCopperRegion copper;
    Clip::PathsD board;
    std::size_t edges = 0;
    // The read's stages: the shapes built, the contours rebuilt from their segments, merged.
    double shapesSeconds = 0.0, contoursSeconds = 0.0, mergeSeconds = 0.0;
};

// Reads and builds a layer as the program does; false when its files are missing or unread.
inline bool loadLayer(const std::string &name, Layer &l)
{
    // "copper|edge": the board is the middle of the edge file's line, whose width is 0.127.
    // A trailing "~bottom" places the layer as the Bottom side's are, mirrored across x = 0.
    const std::string bottomMark = "~bottom";
    const bool bottom = name.size() > bottomMark.size() &&
                        name.compare(name.size() - bottomMark.size(), bottomMark.size(),
                                     bottomMark) == 0;
    const std::string files = bottom ? name.substr(0, name.size() - bottomMark.size()) : name;
    const std::size_t bar = files.find('|');
    const QString folder = QStringLiteral("/usr/share/doc/gerbv/examples/");
    const QString path = folder + QString::fromStdString(files.substr(0, bar));
    PcbFabricationFile file;
    if (!QFileInfo::exists(path) || !readPcbFabricationFile(file, path))
        return false;
    PcbBounds edge;
    if (bar != std::string::npos) {
        PcbFabricationFile edgeFile;
        const QString edgePath = folder + QString::fromStdString(files.substr(bar + 1));
        if (!QFileInfo::exists(edgePath) || !readPcbFabricationFile(edgeFile, edgePath))
            return false;
        for (const FabricationShape &shape : buildLayerShapes(edgeFile))
            for (const ShapePoint &p : shape.points)
                edge.add({bottom ? -p.x : p.x, p.y});
    }
    const auto started = std::chrono::steady_clock::now();
    const std::vector<FabricationShape> shapesBuilt = buildLayerShapes(file);
    const auto built = std::chrono::steady_clock::now();
    PcbBounds box;
    for (const FabricationShape &shape : shapesBuilt) {
        const std::size_t n = shape.points.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const ShapePoint &a = shape.points[i], &b = shape.points[(i + 1) % n];
            l.segments.insert(l.segments.end(), {a.x, a.y, 0.f, b.x, b.y, 0.f});
            box.add({bottom ? -a.x : a.x, a.y});
        }
    }
    const float x = bottom ? -1.0f : 1.0f;
    const PcbPlacementMatrix world{x, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Clip::PathsD contours;
    if (!reconstructPcbContours(l.segments, world, PcbContourLayerKind::Copper, contours, nullptr))
        return false;
    const auto rebuilt = std::chrono::steady_clock::now();
    l.copper = pcbMergeObjectContours({contours});
    const auto merged = std::chrono::steady_clock::now();
    l.shapesSeconds = std::chrono::duration<double>(built - started).count();
    l.contoursSeconds = std::chrono::duration<double>(rebuilt - built).count();
    l.mergeSeconds = std::chrono::duration<double>(merged - rebuilt).count();
    if (bar != std::string::npos) {
        const double in = 0.0635;
        l.board = {{{edge.minX + in, edge.minY + in},
                    {edge.maxX - in, edge.minY + in},
                    {edge.maxX - in, edge.maxY - in},
                    {edge.minX + in, edge.maxY - in}}};
    } else {
        l.board = {{{box.minX - 1.5, box.minY - 1.5},
                    {box.maxX + 1.5, box.minY - 1.5},
                    {box.maxX + 1.5, box.maxY + 1.5},
                    {box.minX - 1.5, box.maxY + 1.5}}};
    }
    return true;
}

struct Side
{
    const char *label;
    std::string files;
    int side;
};

// Every side of the real boards, as the program places it: a one-sided layer on the Top and
// mirrored on the Bottom, a two-sided board's layers each on its own side and on the other.
inline std::vector<Side> realSides()
{
    const std::string protelTop = "protel-pnp/SE_SG_IF_V2.GTL|protel-pnp/SE_SG_IF_V2.GM1";
    const std::string protelBottom = "protel-pnp/SE_SG_IF_V2.GBL|protel-pnp/SE_SG_IF_V2.GM1";
    return {
        {"protel_top", protelTop, 1},
        {"protel_top_on_bottom", protelTop, 2},
        {"protel_bottom_on_top", protelBottom, 1},
        {"protel_bottom", protelBottom, 2},
        {"dan_top", "dan/top.gbx", 1},
        {"dan_on_bottom", "dan/top.gbx", 2},
        {"ekf2_l1_top", "ekf2/l1.grb", 1},
        {"ekf2_l1_on_bottom", "ekf2/l1.grb", 2},
        {"uwe_top", "uwe/example.gbr", 1},
        {"uwe_on_bottom", "uwe/example.gbr", 2},
        {"eaglecad1_top", "eaglecad1/top-cop.gbx", 1},
        {"eaglecad1_on_bottom", "eaglecad1/top-cop.gbx", 2},
        {"hellboard_front", "hellboard/hellboard.front.gbr", 1},
        {"hellboard_back", "hellboard/hellboard.back.gbr", 2},
    };
}

} // namespace pcbsides
