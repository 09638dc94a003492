/*
 * Turns the objects read from a DXF drawing into a tree of ImportedNode, grouped by layer.
 * readDxfDrawing lets the reader run to its end, takes over its geometries and report, and
 * converts the objects one by one with dxfEntityNode. The report's counters become notes for the
 * user in dxfNotes. An error text is set only when no layer came out, so a drawing that lost some
 * of its content still imports and the notes tell what is gone.
 */
#include "dxf/DxfImport.h"

#include "dxf/internal/Arc.h"
#include "dxf/internal/Circle.h"
#include "dxf/internal/DxfReader.h"
#include "dxf/internal/LineList.h"
#include "internal/CountedNames.h"
#include "internal/FileErrorText.h"
#include "internal/ReadProgress.h"

#include <platform/Job.h>

#include <QCoreApplication>

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace {

std::vector<glm::vec3> inPlane(const std::vector<glm::vec2> &points)
{
    std::vector<glm::vec3> out;
    out.reserve(points.size());
    for (const glm::vec2 &p : points)
        out.emplace_back(p, 0.0f);
    return out;
}

// The type tag alone decides the static_cast, so it must match the object's real class. A circle
// keeps its centre and radius and gets a segment count derived from the radius, while line lists
// and arcs are handed on as the points they already hold.
std::optional<ImportedNode> dxfEntityNode(const dxfwrap::Geometry2D &g)
{
    ImportedNode node;
    switch (g.type) {
    case dxfwrap::Geometry2D::TypeLineList:
        node.kind = ImportedNode::Kind::Polyline;
        node.name = "spline_";
        node.polylines.push_back(inPlane(static_cast<const dxfwrap::LineList &>(g).points));
        return node;
    case dxfwrap::Geometry2D::TypeCircle: {
        const auto &c = static_cast<const dxfwrap::Circle &>(g);
        node.kind = ImportedNode::Kind::Circle;
        node.name = "circle_";
        node.centre = c.center;
        node.radius = c.radius;
        node.segments = dxfwrap::circleSegmentCount(c.radius);
        return node;
    }
    case dxfwrap::Geometry2D::TypeArc:
        node.kind = ImportedNode::Kind::Polyline;
        node.name = "arc_";
        node.polylines.push_back(inPlane(static_cast<const dxfwrap::Arc &>(g).points));
        return node;
    default:
        return std::nullopt;
    }
}

// What the drawing lost on its way in, for the user.
QStringList dxfNotes(const dxfwrap::DxfReadReport &report)
{
    QStringList notes;
    // Stays silent at a count of zero. The text arrives here as a variable, so the calls below
    // mark their literals with QT_TRANSLATE_NOOP for the translation tools to find them.
    const auto note = [&notes](const char *text, long long count) {
        if (count > 0)
            notes << QCoreApplication::translate("ModelLoader", text).arg(count);
    };
    // Too many block placements raise both flags, and that case has its own message in
    // readDxfDrawing.
    if (report.limitReached && !report.tooManyPlacements)
        notes << QCoreApplication::translate(
            "ModelLoader", "The drawing holds more than can be imported; what came after the "
                           "limit was left out. Split the drawing to import the rest.");
    if (!report.notDrawn.empty())
        notes << QCoreApplication::translate(
                     "ModelLoader", "Entities of these kinds are not imported: %1. Explode them "
                                    "into lines, arcs or polylines in the drawing program to "
                                    "import them.")
                     .arg(countedNames(report.notDrawn));
    note(QT_TRANSLATE_NOOP("ModelLoader", "Entities with invalid values were left out: %L1."),
         report.refused);
    note(QT_TRANSLATE_NOOP("ModelLoader",
                           "Block insertions that place a block inside itself or nest too deep "
                           "were left out: %L1."),
         report.recursiveInserts);
    note(QT_TRANSLATE_NOOP("ModelLoader",
                           "Scaled block insertions were placed at the block's drawn size: %L1."),
         report.scaledInserts);
    note(QT_TRANSLATE_NOOP("ModelLoader", "Splines with weights were drawn without them: %L1."),
         report.weightedSplines);
    note(QT_TRANSLATE_NOOP("ModelLoader",
                           "Texts were left out because no font for them is installed: %L1."),
         report.textsWithoutFont);
    return notes;
}

} // namespace

ImportResult readDxfDrawing(const std::wstring &path, JobContext &context,
                            const ImportStages &stages)
{
    ReadProgress progress(context, stages);
    std::vector<std::unique_ptr<dxfwrap::Geometry2D>> geometries;
    dxfwrap::DxfReadReport report;
    {
        // The reader lives only in this block, so what it still holds is released before the
        // conversion starts. Its callback asks it to stop by returning false; the check after the
        // block then ends a cancelled import before a half-read drawing is converted.
        dxfwrap::DxfReader reader(path, [&progress](double fraction) {
            progress.progress(0.02, kReadShare, fraction);
            return !progress.cancelled();
        });
        geometries = std::move(reader.geometries);
        report = reader.report;
    }
    progress.check();
    progress.stage(2);
    // The ordered map gives the layers their byte-wise name order.
    std::map<std::string, ImportedNode> layers;
    const double count = static_cast<double>(geometries.size());
    double done = 0.0;
    for (std::unique_ptr<dxfwrap::Geometry2D> &g : geometries) {
        // Counted before the skip below, so the fraction still ends at 1: with four objects of
        // which the second is skipped, it reports 0.25, 0.75 and 1.
        done += 1.0;
        // Must come before the layer lookup, which would create a layer node for an object that is
        // not shown.
        if (g->type == dxfwrap::Geometry2D::TypeJoined)
            continue;
        progress.check();
        ImportedNode &layer = layers[g->layer];
        std::optional<ImportedNode> node = dxfEntityNode(*g);
        // The converted object is not needed once its node exists.
        g.reset();
        progress.stage(4);
        progress.progress(0.75, 1.0, done / count);
        if (node)
            layer.children.push_back(std::move(*node));
    }
    ImportResult result;
    for (auto &[name, layer] : layers) {
        layer.kind = ImportedNode::Kind::Layer;
        layer.name = name;
        result.nodes.push_back(std::move(layer));
    }
    progress.stage(5);
    result.notes = dxfNotes(report);
    // The causes are tested from the specific to the general; the last text is left for a drawing
    // that was read but gave no layer. The notes are filled in either way.
    if (result.nodes.empty()) {
        if (report.tooLarge)
            result.error = fileTooLargeText();
        else if (report.tooManyPlacements)
            result.error = QCoreApplication::translate(
                               "ModelLoader",
                               "The DXF drawing places its blocks so often that it would hold "
                               "more than %L1 objects; it was not imported.")
                               .arg(dxfwrap::kMaxDxfObjects);
        else if (!report.read)
            result.error =
                QCoreApplication::translate("ModelLoader", "The DXF drawing cannot be read.");
        else
            result.error = QCoreApplication::translate(
                "ModelLoader", "The DXF drawing holds nothing that can be imported.");
    }
    return result;
}
