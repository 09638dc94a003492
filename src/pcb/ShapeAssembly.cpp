#include "GerberGeometryBuilder.h"

#include "PcbFabricationFile.h"

#include <geometry/Clipper.h>
#include <platform/Job.h>

#include <algorithm>
#include <cmath>

namespace {

// Boolean operations work to 0.1 um.
constexpr int kUnionPrecision = 4;
// Drops only collinear points: arcs already follow the chord tolerance.
constexpr double kSimplifyEpsilon = 1e-4;
constexpr double kMinOutlineArea = 1e-6;

Clip::PathD shapePath(const FabricationShape &shape)
{
    Clip::PathD path;
    path.reserve(shape.points.size());
    for (const ShapePoint &point : shape.points)
        path.push_back({point.x, point.y});
    return path;
}

FabricationShape outlineShape(const Clip::PathD &path, const FabricationShape *like)
{
    FabricationShape shape;
    if (like) {
        shape.clear = like->clear;
        shape.flash = like->flash;
        shape.name = like->name;
        shape.halfWidth = like->halfWidth;
    }
    shape.points.reserve(path.size() + 1);
    for (const Clip::PointD &point : path)
        shape.points.push_back({static_cast<float>(point.x), static_cast<float>(point.y), 0.0f});
    if (!path.empty())
        shape.points.push_back(shape.points.front());
    return shape;
}

// A shape on its way to the merge. Stroke outlines come from the clipper already oriented
// (holes of a stroke that closes on itself run clockwise); every other contour is a filled
// area whatever direction the file drew it in.
struct MergeItem
{
    FabricationShape shape;
    bool oriented = false;
};

// The outline of a stroke of total width t (mm) with round joins and ends.
void outlineStroke(const FabricationShape &stroke, double t, std::vector<MergeItem> &out)
{
    if (stroke.points.size() < 2)
        return;
    const Clip::PathsD outlines = Clip::InflatePaths(
        {shapePath(stroke)}, std::fabs(t) / 2.0, Clip::JoinType::Round, Clip::EndType::Round, 4.0,
        kUnionPrecision, GerberGeometryBuilder::kChordTolerance);
    for (const Clip::PathD &path : Clip::SimplifyPaths(outlines, kSimplifyEpsilon, true))
        if (std::fabs(Clip::Area(path)) > kMinOutlineArea)
            out.push_back({outlineShape(path, &stroke), true});
}

// One NonZero boolean run on layer polygons. Strictly simple output is not needed here and
// costs minutes on copper pours made of many adjacent regions.
Clip::PathsD layerBoolean(Clip::ClipType type, const Clip::PathsD &subjects,
                          const Clip::PathsD &clips)
{
    Clip::ClipperD clipper(kUnionPrecision);
    clipper.SetStrictlySimple(false);
    clipper.AddSubject(subjects);
    clipper.AddClip(clips);
    Clip::PathsD solution;
    clipper.Execute(type, Clip::FillRule::NonZero, solution);
    return solution;
}

bool chainPointsNear(const ShapePoint &a, const ShapePoint &b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy) <= 0.001f;
}

// Joins the loose segments of a board outline into chains, in any order and direction.
std::vector<FabricationShape> chainOutline(const std::vector<FabricationShape> &shapes)
{
    std::vector<FabricationShape> chains;
    std::vector<bool> used(shapes.size(), false);
    for (std::size_t first = 0; first < shapes.size(); ++first) {
        if (used[first])
            continue;
        used[first] = true;
        FabricationShape chain = shapes[first];
        for (;;) {
            std::vector<ShapePoint> &pts = chain.points;
            if (pts.size() < 2 || (pts.size() > 2 && chainPointsNear(pts.front(), pts.back())))
                break;
            bool joined = false;
            for (std::size_t k = 0; k < shapes.size() && !joined; ++k) {
                if (used[k] || shapes[k].points.size() < 2)
                    continue;
                const std::vector<ShapePoint> &other = shapes[k].points;
                if (chainPointsNear(other.front(), pts.back())) {
                    pts.insert(pts.end(), other.begin() + 1, other.end());
                } else if (chainPointsNear(other.back(), pts.back())) {
                    pts.insert(pts.end(), other.rbegin() + 1, other.rend());
                } else if (chainPointsNear(other.back(), pts.front())) {
                    pts.insert(pts.begin(), other.begin(), other.end() - 1);
                } else if (chainPointsNear(other.front(), pts.front())) {
                    pts.insert(pts.begin(), other.rbegin(), other.rend() - 1);
                } else {
                    continue;
                }
                used[k] = true;
                joined = true;
            }
            if (!joined)
                break;
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

} // namespace

std::vector<FabricationShape> GerberGeometryBuilder::assembleShapes(bool drillMode,
                                                                    bool outlineMode, int selection,
                                                                    JobContext *context)
{
    const auto check = [context](double fraction) {
        if (context) {
            context->throwIfCancelled();
            context->progress(fraction);
        }
    };
    flushShape();
    current_.flash = false;

    std::vector<FabricationShape> result;
    std::vector<FabricationShape> work;
    if (drillMode) {
        for (const FabricationShape &shape : shapes_) {
            // A lone move leaves a one-point shape: no hole, no slot.
            if (shape.points.size() < 2 || (selection == 1 && !shape.flash))
                continue;
            if (shape.points.front().width == 0.0f)
                result.push_back(shape);
            else
                work.push_back(shape);
        }
        if (work.empty())
            return result;
    } else {
        work = selection == 1 ? flashShapes_ : shapes_;
    }
    if (outlineMode)
        work = chainOutline(work);

    const double scale = layer_ ? layer_->unitScale : 1.0;
    std::vector<MergeItem> intermediate;
    for (std::size_t n = 0; n < work.size(); ++n) {
        const FabricationShape &shape = work[n];
        // Stroke outlines take about half of the merge.
        if (n % 1024 == 0)
            check(0.1 + 0.4 * static_cast<double>(n) / static_cast<double>(work.size()));
        if (shape.points.empty())
            continue;
        const double t =
            (shape.points.size() > 1 ? shape.points[1].width : shape.points[0].width) * scale;
        if (t == 0.0)
            intermediate.push_back({shape, shape.oriented});
        else
            outlineStroke(shape, t, intermediate);
    }
    if (drillMode || outlineMode) {
        for (MergeItem &item : intermediate)
            result.push_back(std::move(item.shape));
        return result;
    }

    // Polarity runs in file order: a dark run is united with what is there, a clear run
    // cut out of it, so clear over dark is a hole and dark over clear fills it again.
    Clip::PathsD merged;
    std::size_t k = 0;
    while (k < intermediate.size()) {
        const bool clear = intermediate[k].shape.clear;
        Clip::PathsD run;
        for (; k < intermediate.size() && intermediate[k].shape.clear == clear; ++k) {
            Clip::PathD path = shapePath(intermediate[k].shape);
            if (path.size() < 3)
                continue;
            if (!intermediate[k].oriented && Clip::Area(path) < 0.0)
                std::reverse(path.begin(), path.end());
            run.push_back(std::move(path));
        }
        if (run.empty())
            continue;
        check(0.5 + 0.5 * static_cast<double>(k) / static_cast<double>(intermediate.size()));
        if (clear) {
            if (!merged.empty())
                merged = layerBoolean(Clip::ClipType::Difference, merged, run);
        } else {
            merged = layerBoolean(Clip::ClipType::Union, merged, run);
        }
    }
    for (const Clip::PathD &path : Clip::SimplifyPaths(merged, kSimplifyEpsilon, true))
        if (path.size() >= 3)
            result.push_back(outlineShape(path, nullptr));
    return result;
}

double shapesArea(const std::vector<FabricationShape> &shapes)
{
    double area = 0.0;
    for (const FabricationShape &shape : shapes) {
        const std::vector<ShapePoint> &p = shape.points;
        for (std::size_t k = 0; k + 1 < p.size(); ++k)
            area += (static_cast<double>(p[k].x) * p[k + 1].y -
                     static_cast<double>(p[k + 1].x) * p[k].y);
        if (p.size() > 2 && (p.front().x != p.back().x || p.front().y != p.back().y))
            area += static_cast<double>(p.back().x) * p.front().y -
                    static_cast<double>(p.front().x) * p.back().y;
    }
    return area / 2.0;
}
