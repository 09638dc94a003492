#include "PcbOutlineContour.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char *const kContourContext = "PcbOutlineContour";
const char *const kContourNotLines =
    QT_TRANSLATE_NOOP("PcbOutlineContour", "The selected object is not line geometry.");
const char *const kContourNotClosed = QT_TRANSLATE_NOOP(
    "PcbOutlineContour", "The selected object does not contain a closed contour.");
const char *const kContourBranched = QT_TRANSLATE_NOOP(
    "PcbOutlineContour", "Each selected double-line object must be one unbranched closed contour.");
const char *const kContourNotSingle =
    QT_TRANSLATE_NOOP("PcbOutlineContour",
                      "Each selected double-line object must contain exactly one closed contour.");
const char *const kContourNoArea =
    QT_TRANSLATE_NOOP("PcbOutlineContour", "The selected contour has no usable enclosed area.");

bool contourFail(PcbSelectedContour &contour, QString *message, const char *why)
{
    contour = PcbSelectedContour();
    if (message)
        *message = QCoreApplication::translate(kContourContext, why);
    return false;
}

struct ContourWorldPoint
{
    double x;
    double y;
    double z;
};

ContourWorldPoint placeContourVertex(const PcbPlacementMatrix &m, const float *v)
{
    const double x = v[0], y = v[1], z = v[2];
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

} // namespace

QString pcbContourNotLinesText()
{
    return QCoreApplication::translate(kContourContext, kContourNotLines);
}

double squaredDistance(const PcbContourPoint &a, const PcbContourPoint &b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

double contourSignedArea(const std::vector<PcbContourPoint> &points)
{
    const std::size_t n = points.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const PcbContourPoint &a = points[i];
        const PcbContourPoint &b = points[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2.0;
}

std::size_t findOrAppendContourVertex(std::vector<PcbContourPoint> &vertices,
                                      const PcbContourPoint &point)
{
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (squaredDistance(vertices[i], point) <= kPcbContourWeldSquared)
            return i;
    vertices.push_back(point);
    return vertices.size() - 1;
}

bool pcbClosedContourFromSegments(const std::vector<float> &xyz, const PcbPlacementMatrix &world,
                                  PcbSelectedContour &contour, QString *message)
{
    contour = PcbSelectedContour();
    if (message)
        message->clear();
    const std::size_t vertexCount = xyz.size() / 3;
    if (xyz.size() % 3 != 0 || vertexCount < 6 || vertexCount % 2 != 0)
        return contourFail(contour, message, kContourNotClosed);

    std::vector<PcbContourPoint> vertices;
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    double height = std::numeric_limits<double>::lowest();
    for (std::size_t k = 0; k + 1 < vertexCount; k += 2) {
        const ContourWorldPoint a = placeContourVertex(world, &xyz[k * 3]);
        const ContourWorldPoint b = placeContourVertex(world, &xyz[(k + 1) * 3]);
        const PcbContourPoint pa{a.x, a.y};
        const PcbContourPoint pb{b.x, b.y};
        if (squaredDistance(pa, pb) <= kPcbContourWeldSquared)
            continue;
        const std::size_t ia = findOrAppendContourVertex(vertices, pa);
        const std::size_t ib = findOrAppendContourVertex(vertices, pb);
        edges.emplace_back(ia, ib);
        height = std::max({height, a.z, b.z});
    }
    if (edges.size() < 3 || vertices.size() < 3)
        return contourFail(contour, message, kContourNotClosed);

    std::vector<std::vector<std::size_t>> incident(vertices.size());
    for (std::size_t e = 0; e < edges.size(); ++e) {
        incident[edges[e].first].push_back(e);
        incident[edges[e].second].push_back(e);
    }
    for (const std::vector<std::size_t> &at : incident)
        if (at.size() != 2)
            return contourFail(contour, message, kContourBranched);

    // Two ends welded into one vertex make an edge listed twice at it; such a loop of one
    // edge is no polygon, and the count check below refuses it with the rest.
    std::vector<bool> used(edges.size(), false);
    const std::size_t start = edges[0].first;
    std::size_t current = start;
    std::size_t walked = 0;
    contour.points.push_back(vertices[start]);
    for (std::size_t step = 0; step < edges.size(); ++step) {
        std::size_t next = edges.size();
        for (std::size_t e : incident[current])
            if (!used[e]) {
                next = e;
                break;
            }
        if (next == edges.size())
            break;
        used[next] = true;
        ++walked;
        current = edges[next].first == current ? edges[next].second : edges[next].first;
        if (current != start)
            contour.points.push_back(vertices[current]);
    }
    if (current != start || walked != edges.size())
        return contourFail(contour, message, kContourNotSingle);

    contour.signedArea = contourSignedArea(contour.points);
    contour.z = std::isfinite(height) ? height : 0.0;
    if (!std::isfinite(contour.signedArea) || std::fabs(contour.signedArea) <= 1e-9)
        return contourFail(contour, message, kContourNoArea);
    return true;
}
