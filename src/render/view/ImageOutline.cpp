/*
 * Draws outlines over a picture mesh in two ways. For a brightness band, the picture is reduced to
 * a mask, its contours are simplified and fitted with curves, and the samples become dashes in a
 * child mesh of the picture. For edges, the detected contours become a separate mesh that the
 * caller receives. Both obtain their pixels from tracePictureOf and map them with
 * tracePointToModel. The band outline is recognised by its name among the picture's children,
 * which is how it is found again for an update or removal.
 */
#include "ImageOutline.h"

#include "ImageTrace.h"

#include "../primitives/AxisGeoMaterial.h"
#include "../primitives/AxisGeometry.h"
#include "../primitives/Line3DGeometry.h"
#include "../primitives/Mesh.h"
#include "../primitives/MeshBasicMaterial.h"
#include "../scene/internal/BezierFitter.h"
#include "../scene/internal/CurveSmoothing.h"

#include <import/trace/BandTrace.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Contours are simplified within this many pixels before fitting.
constexpr double kContourEpsilon = 1.2;
// The fit keeps every sample within one pixel of the simplified contour.
constexpr double kFitTolerance = 1.0;
// Above the picture, so that the outline is drawn over it.
constexpr float kOutlineLift = 0.1f;

// Runs before the bounds are cast to int, as casting NaN or a value outside int's range is
// undefined. NaN and infinity fail the first test.
bool boundOk(double value)
{
    return std::isfinite(value) && value >= 0.0 && value <= 255.0;
}

} // namespace

// Returns points in pairs, two for each dash. The list is empty for a null or too large picture, a
// bound outside 0 to 255, or when no contour is left.
std::vector<glm::vec3> imageOutlineSegments(const QImage &picture, double lower, double upper,
                                            float z)
{
    std::vector<glm::vec3> segments;
    if (picture.isNull() || !boundOk(lower) || !boundOk(upper) ||
        std::int64_t{picture.width()} * picture.height() > kMaxTracePixels)
        return segments;
    const QImage mask = bandMask(picture, static_cast<int>(lower), static_cast<int>(upper));
    // The band is black in the mask; the contour search follows the non-zero pixels.
    cv::Mat band(mask.height(), mask.width(), CV_8UC1);
    for (int y = 0; y < mask.height(); ++y) {
        const uchar *in = mask.constScanLine(y);
        uchar *out = band.ptr<uchar>(y);
        for (int x = 0; x < mask.width(); ++x)
            out[x] = in[x] == 0 ? 255 : 0;
    }
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    // RETR_TREE also returns the borders of holes. CHAIN_APPROX_NONE keeps each border pixel, so
    // the simplifying is left to approxPolyDP with its known tolerance.
    cv::findContours(band, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_NONE);
    const int columns = picture.width(), rows = picture.height();
    BezierFitter fitter;
    std::vector<cv::Point> approx;
    std::vector<glm::ivec2> points;
    for (const std::vector<cv::Point> &contour : contours) {
        cv::approxPolyDP(contour, approx, kContourEpsilon, true);
        // Fewer than three points enclose no area, so specks and single lines are dropped.
        if (approx.size() < 3)
            continue;
        points.clear();
        for (const cv::Point &p : approx)
            points.emplace_back(p.x, p.y);
        fitter.setPoints(points);
        fitter.fit(kFitTolerance);
        const std::vector<glm::dvec2> &samples = fitter.samples();
        const std::vector<int> splits = fitter.splitIndices();
        // Reads the fitter's samples by reference, so it is valid only until the fitter gets the
        // next contour. The added 0.5 moves from a pixel's corner to its centre.
        const auto at = [&](int k) {
            const glm::dvec2 &s = samples[std::size_t(k)];
            return glm::vec3(tracePointToModel(s.x + 0.5, s.y + 0.5, columns, rows), z);
        };
        // Neighbouring split indices bound a span. A span from 0 to 5 gives the dashes 0-1, 2-3
        // and 4-5; stopping one before the end keeps k + 1 inside. Writing the test as j + 1
        // avoids an unsigned wrap when there are no splits.
        for (std::size_t j = 0; j + 1 < splits.size(); ++j) {
            // Dashed: every second step of the span is left out.
            for (int k = splits[j]; k <= splits[j + 1] - 1; k += 2) {
                segments.push_back(at(k));
                segments.push_back(at(k + 1));
            }
        }
    }
    return segments;
}

// Looks at direct children only and returns null when there is no image or no outline.
Mesh *imageOutlineMesh(Mesh *image)
{
    if (!image)
        return nullptr;
    for (Mesh *child : image->children)
        if (child->name == kImageOutlineName)
            return child;
    return nullptr;
}

// Without an outline this does nothing, since deleting null is allowed.
void removeImageOutline(Mesh *image)
{
    // A mesh leaves its parent as it goes.
    delete imageOutlineMesh(image);
}

void buildImageOutlineMesh(ImageEditState *, Scene *, Mesh *image, double lower, double upper,
                           const QColor &colour)
{
    if (!image)
        return;
    const QImage picture = tracePictureOf(image);
    if (picture.isNull())
        return;
    const std::vector<glm::vec3> segments =
        imageOutlineSegments(picture, lower, upper, kOutlineLift);
    if (segments.empty())
        return;
    // An existing outline gets new geometry and keeps its material, so colour matters only when
    // the mesh is first made.
    if (Mesh *outline = imageOutlineMesh(image)) {
        outline->setGeometry(new Line3DGeometry(segments));
        return;
    }
    // QColor counts from 0 to 255, the material from 0 to 1.
    auto *material =
        new MeshBasicMaterial(glm::vec3(colour.red(), colour.green(), colour.blue()) / 255.0f);
    material->useColor = true;
    auto *outline = new Mesh(new Line3DGeometry(segments), material, MeshKind::Ordinary);
    outline->name = kImageOutlineName;
    outline->pickable = false;
    // A child follows the picture wherever it is moved, and goes with it.
    image->add(outline);
}

// Returns a new mesh that belongs to the caller and is not yet in a scene, or null when there is
// no image, no picture or no edge.
Mesh *buildEdgeContourMesh(Mesh *image, double lowThreshold, double highThreshold)
{
    if (!image)
        return nullptr;
    const QImage picture = tracePictureOf(image);
    if (picture.isNull())
        return nullptr;
    const QList<QPolygon> contours = cannyEdgeContours(picture, lowThreshold, highThreshold);
    const int columns = picture.width(), rows = picture.height();
    std::vector<glm::vec3> segments;
    for (const QPolygon &contour : contours) {
        // Contours are drawn as open lines: four points give three segments, and the last point is
        // not joined to the first.
        for (int k = 0; k + 1 < contour.size(); ++k) {
            for (const QPoint &p : {contour[k], contour[k + 1]})
                segments.emplace_back(tracePointToModel(p.x() + 0.5, p.y() + 0.5, columns, rows),
                                      0.0f);
        }
    }
    if (segments.empty())
        return nullptr;
    auto mesh = std::make_unique<Mesh>(new AxisGeometry(segments, glm::vec3(0.9f, 0.2f, 0.6f)),
                                       new AxisGeoMaterial, MeshKind::Ordinary);
    // The mesh is no child of the picture, so it copies the picture's world matrix once. Moving
    // the picture later does not move it.
    mesh->setMatrix(image->worldMatrix, false);
    mesh->updateMatrixWorld();
    return mesh.release();
}
