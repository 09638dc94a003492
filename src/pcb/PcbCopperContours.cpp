#include "PcbCopperContours.h"

#include "PcbGapGeometry.h"
#include "internal/ApartUnion.h"
#include "internal/SegmentWeld.h"

#include <geometry/Clipper.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

const char *const kClearanceContext = "PcbClearanceAnalysis";
const char *const kNoContourScene =
    QT_TRANSLATE_NOOP("PcbClearanceAnalysis", "PCB clearance analysis cannot access the current scene.");
const char *const kObjectGone =
    QT_TRANSLATE_NOOP("PcbClearanceAnalysis", "A PCB clearance analysis object is no longer available.");
const char *const kClearanceNoUsable = QT_TRANSLATE_NOOP(
    "PcbClearanceAnalysis", "PCB clearance analysis did not find any usable contours.");
const char *const kNotLines = QT_TRANSLATE_NOOP(
    "PcbClearanceAnalysis", "PCB clearance analysis requires closed 2D line geometry.");
const char *const kNotClosed = QT_TRANSLATE_NOOP(
    "PcbClearanceAnalysis", "A PCB clearance analysis object does not contain a closed contour.");
const char *const kNotUsable = QT_TRANSLATE_NOOP(
    "PcbClearanceAnalysis", "A PCB clearance analysis object does not contain a usable contour.");
const char *const kOpen = QT_TRANSLATE_NOOP(
    "PcbClearanceAnalysis", "PCB clearance analysis found an open or unpaired branched contour.");
const char *const kNotRebuilt = QT_TRANSLATE_NOOP(
    "PcbClearanceAnalysis", "PCB clearance analysis could not reconstruct a closed contour.");
const char *const kNoClosed = QT_TRANSLATE_NOOP(
    "PcbClearanceAnalysis", "PCB clearance analysis did not find any closed contours.");

QString clearanceText(const char *source)
{
    return QCoreApplication::translate(kClearanceContext, source);
}

bool clearanceFail(QString *message, const char *why)
{
    if (message)
        *message = clearanceText(why);
    return false;
}

// Copper lies left of every edge of its outline, so an edge run both ways has copper on
// both sides and bounds nothing: two rings that meet along it are one. Kept, the two came
// out sharing the edge, and a pocket of them refused the rings as crossing.
void dropOpposedEdges(const pcbweld::WeldedSegments &graph, std::vector<bool> &used)
{
    for (std::size_t e = 0; e < graph.edges.size(); ++e) {
        if (used[e])
            continue;
        const auto [a, b] = graph.edges[e];
        for (std::size_t f : graph.incident[a]) {
            if (f != e && !used[f] && graph.edges[f].first == b && graph.edges[f].second == a) {
                used[e] = true;
                used[f] = true;
                break;
            }
        }
    }
}

} // namespace

QString pcbClearanceNoSceneText()
{
    return clearanceText(kNoContourScene);
}

QString pcbClearanceObjectGoneText()
{
    return clearanceText(kObjectGone);
}

QString pcbClearanceNoUsableContoursText()
{
    return clearanceText(kClearanceNoUsable);
}

QString pcbClearanceNotLinesText()
{
    return clearanceText(kNotLines);
}

bool reconstructPcbContours(const std::vector<float> &xyz, const PcbPlacementMatrix &world,
                            PcbContourLayerKind kind, Clip::PathsD &contours, QString *message)
{
    const std::size_t vertexCount = xyz.size() / 3;
    if (xyz.size() % 3 != 0 || vertexCount < 6 || vertexCount % 2 != 0)
        return clearanceFail(message, kNotClosed);
    const pcbweld::WeldedSegments graph =
        pcbweld::weldSegments(xyz, world, kPcbCopperWeldDistance, true);
    if (graph.edges.size() < 3) {
        const bool point = kind == PcbContourLayerKind::Copper && graph.boundsSet &&
                           std::isfinite(graph.minX) && std::isfinite(graph.maxX) &&
                           std::isfinite(graph.minY) && std::isfinite(graph.maxY) &&
                           graph.maxX - graph.minX <= kPcbCopperWeldDistance &&
                           graph.maxY - graph.minY <= kPcbCopperWeldDistance;
        return point ? true : clearanceFail(message, kNotUsable);
    }
    // Nodes left without edges were joined into another by a tiny segment.
    for (const auto &at : graph.incident)
        if (at.size() % 2 != 0)
            return clearanceFail(message, kOpen);
    std::vector<bool> used(graph.edges.size(), false);
    if (kind == PcbContourLayerKind::Copper)
        dropOpposedEdges(graph, used);
    std::vector<std::size_t> loop;
    std::size_t appended = 0;
    for (std::size_t seed = 0; seed < graph.edges.size(); ++seed) {
        if (used[seed])
            continue;
        std::size_t walked = 0;
        if (!pcbweld::walkClosedLoop(graph, seed, used, nullptr, loop, walked))
            return clearanceFail(message, kNotRebuilt);
        Clip::PathD path;
        path.reserve(loop.size());
        for (std::size_t n : loop)
            path.push_back({graph.nodes[n].x, graph.nodes[n].y});
        // A loop that encloses nothing (two nodes, or a sliver) adds no copper and no
        // boundary: passed over rather than failing the whole layer.
        if (path.size() < 3 || !(std::fabs(Clip::Area(path)) > 1e-8))
            continue;
        contours.push_back(std::move(path));
        ++appended;
    }
    if (appended == 0)
        return clearanceFail(message, kNoClosed);
    return true;
}

namespace {

// Outer boundaries counter-clockwise, holes clockwise, whatever the input ran.
void appendOriented(const Clip::PolyPathD &node, unsigned depth, Clip::PathsD &out)
{
    if (depth > 0) {
        Clip::PathD path = node.Polygon();
        const bool wantPositive = depth % 2 == 1;
        if ((Clip::Area(path) > 0.0) != wantPositive)
            std::reverse(path.begin(), path.end());
        out.push_back(std::move(path));
    }
    for (const auto &child : node)
        appendOriented(*child, depth + 1, out);
}

} // namespace

PcbCopperRegion pcbMergeObjectContours(const std::vector<Clip::PathsD> &perDrawing)
{
    PcbCopperRegion merged;
    Clip::PathsD &oriented = merged.rings;
    pcbregions::RingNesting nesting;
    bool nested = false;
    // The nesting is kept of one drawing's rings only, which are the region as they are.
    const bool wanted = perDrawing.size() == 1;
    for (const Clip::PathsD &object : perDrawing) {
        // Rings rebuilt from a drawing's outlines mostly meet nowhere: their nesting is the
        // union, without a sweep of the whole board.
        Clip::PathsD apart;
        if (pcbregions::uniteApartRings(object, apart, wanted ? &nesting : nullptr)) {
            nested = wanted;
            oriented.insert(oriented.end(), std::make_move_iterator(apart.begin()),
                            std::make_move_iterator(apart.end()));
            continue;
        }
        Clip::ClipperD clipper(kPcbClipPrecision);
        clipper.AddSubject(object);
        Clip::PolyTreeD tree;
        if (clipper.Execute(Clip::ClipType::Union, Clip::FillRule::EvenOdd, tree))
            appendOriented(tree, 0, oriented);
    }
    // One drawing's rings, out of one union and oriented by depth, already are the region:
    // uniting them again cost a whole board's sweep for nothing.
    if (perDrawing.size() == 1) {
        // For the board's split of this copper, which would find the same again.
        if (nested && nesting.parents.size() == oriented.size())
            merged.nesting = std::make_shared<const pcbregions::RingNesting>(std::move(nesting));
        return merged;
    }
    merged.rings = Clip::Union(oriented, Clip::FillRule::NonZero, kPcbClipPrecision);
    return merged;
}
