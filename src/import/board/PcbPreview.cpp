#include "internal/PcbPreview.h"

#include "../internal/Log.h"

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <platform/Job.h>
#include <platform/Utf8.h>

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char *kSlotName = "DRILL_SLOT";

// Outlines of assembled areas come closed; a chained board outline may be open and stays so.
std::vector<glm::vec3> shapePoints(const FabricationShape &shape, bool close)
{
    std::vector<glm::vec3> points;
    points.reserve(shape.points.size() + 1);
    for (const ShapePoint &p : shape.points)
        points.emplace_back(p.x, p.y, 0.0f);
    if (close && points.size() > 2 && points.front() != points.back())
        points.push_back(points.front());
    return points;
}

ImportedNode segmentsNode(const FabricationShape &shape, bool close, const std::string &name)
{
    ImportedNode node;
    node.kind = ImportedNode::Kind::Segments;
    node.name = name;
    node.polylines.push_back(polylineToSegments(shapePoints(shape, close)));
    return node;
}

ImportedNode rootNode(const std::string &name)
{
    ImportedNode root;
    root.kind = ImportedNode::Kind::Layer;
    root.name = name;
    return root;
}

std::vector<ImportedNode> drillNodes(const std::vector<FabricationShape> &shapes, double scale)
{
    struct Hole
    {
        const FabricationShape *shape;
        double diameter;
        bool slot;
    };
    std::vector<Hole> holes;
    holes.reserve(shapes.size());
    for (const FabricationShape &shape : shapes)
        holes.push_back(
            {&shape, shape.halfWidth * 2.0 * scale, !shape.flash && shape.name == kSlotName});
    // Holes first, then slots, each by size; a size the file left undefined (NaN) last.
    std::stable_sort(holes.begin(), holes.end(), [](const Hole &a, const Hole &b) {
        if (a.slot != b.slot)
            return !a.slot;
        const bool aNan = std::isnan(a.diameter);
        const bool bNan = std::isnan(b.diameter);
        if (aNan || bNan)
            return !aNan && bNan;
        return a.diameter < b.diameter;
    });
    std::vector<ImportedNode> roots;
    double first = 0.0;
    bool firstSlot = false;
    for (const Hole &hole : holes) {
        // Against the group's first size: a run of close sizes does not chain into one group.
        const bool same = !roots.empty() && hole.slot == firstSlot &&
                          std::fabs(hole.diameter - first) <= kPcbDrillGroupToleranceMm;
        if (!same) {
            first = hole.diameter;
            firstSlot = hole.slot;
            roots.push_back(rootNode(pcbDrillGroupName(hole.diameter, hole.slot)));
        }
        roots.back().children.push_back(
            segmentsNode(*hole.shape, true, pcbDrillHoleName(hole.diameter)));
    }
    return roots;
}

// A copper layer brings thousands of outlines: drawn and picked one mesh each they stalled
// every frame. Its outlines go into meshes of up to this many each, their segments one after
// the other (an outline starts where a segment does not begin at the previous one's end).
constexpr std::size_t kOutlinesPerMesh = 4096;

ImportedNode outlineRoot(const std::string &name, const std::vector<FabricationShape> &shapes,
                         bool close)
{
    ImportedNode root = rootNode(name);
    std::size_t inMesh = 0;
    for (const FabricationShape &shape : shapes) {
        if (shape.points.size() < 2)
            continue;
        if (inMesh == 0 || inMesh == kOutlinesPerMesh) {
            ImportedNode node;
            node.kind = ImportedNode::Kind::Segments;
            node.polylines.emplace_back();
            root.children.push_back(std::move(node));
            inMesh = 0;
        }
        const std::vector<glm::vec3> segments = polylineToSegments(shapePoints(shape, close));
        std::vector<glm::vec3> &into = root.children.back().polylines.front();
        into.insert(into.end(), segments.begin(), segments.end());
        ++inMesh;
    }
    return root;
}

} // namespace

std::vector<glm::vec3> polylineToSegments(const std::vector<glm::vec3> &points)
{
    std::vector<glm::vec3> segments;
    if (points.size() < 2)
        return segments;
    segments.reserve(2 * (points.size() - 1));
    for (std::size_t k = 1; k < points.size(); ++k) {
        segments.push_back(points[k - 1]);
        segments.push_back(points[k]);
    }
    return segments;
}

std::string pcbDrillGroupName(double diameterMm, bool slot)
{
    // QString::number ignores the locale: "0.800", never "0,800".
    const std::string size = QString::number(diameterMm, 'f', 3).toStdString() + " mm";
    return slot ? "-- slot -- " + size : size;
}

std::string pcbDrillHoleName(double diameterMm)
{
    return QString::number(diameterMm, 'f', 6).toStdString() + " mm";
}

std::vector<ImportedNode> buildPcbPreviewNodes(const PcbFabricationFile &file, JobContext *context)
{
    const FabricationLayer *layer = file.layer();
    if (!layer)
        return {};
    // One builder per build: nothing of an earlier file, failed or not, reaches this one.
    GerberGeometryBuilder builder;
    const std::vector<FabricationShape> shapes = buildLayerShapes(file, builder, context);
    std::vector<ImportedNode> roots;
    if (file.isExcellon || file.isPlatedDrill)
        return drillNodes(shapes, layer->unitScale);
    const bool close = !file.isOutlineFile;
    if (!shapes.empty())
        roots.push_back(outlineRoot("basic", shapes, close));
    const std::vector<FabricationShape> pads =
        builder.assembleShapes(false, file.isOutlineFile, 1, context);
    ImportedNode pad = outlineRoot("pad", pads, close);
    if (!pad.children.empty())
        roots.push_back(std::move(pad));
    return roots;
}

ImportResult readPcbPreview(const std::wstring &path, JobContext &context,
                            const ImportStages &stages)
{
    if (stages)
        stages(1);
    ImportResult result;
    const QString name = QString::fromStdString(wideToUtf8(path));
    PcbFabricationFile file;
    PcbReadReport report;
    if (!readPcbFabricationFile(file, name, PcbReadProgress(), &report)) {
        result.error = report.declined;
        return result;
    }
    context.throwIfCancelled();
    if (stages)
        stages(2);
    result.nodes = buildPcbPreviewNodes(file, &context);
    result.notes = report.notes;
    qCInfo(lcImport).noquote() << "Board file read:" << name << result.nodes.size() << "layers";
    return result;
}
