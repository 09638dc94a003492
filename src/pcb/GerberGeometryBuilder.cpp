#include "GerberGeometryBuilder.h"

#include "PcbFabricationFile.h"
#include "PcbReadError.h"

#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxArcStep = 5.0 * kPi / 180.0;
// Bounds the points of one arc whatever radius the file gives.
constexpr double kMaxArcPoints = 8192.0;

double degrees(double value)
{
    return value * kPi / 180.0;
}

void rotateAboutOrigin(double &x, double &y, double rotationDegrees)
{
    if (rotationDegrees == 0.0)
        return;
    const double c = std::cos(degrees(rotationDegrees));
    const double s = std::sin(degrees(rotationDegrees));
    const double rx = x * c - y * s;
    const double ry = x * s + y * c;
    x = rx;
    y = ry;
}

} // namespace

void GerberGeometryBuilder::reset()
{
    shapes_.clear();
    flashShapes_.clear();
    current_ = FabricationShape();
    pendingStart_ = false;
    polarityClear_ = false;
    // Arcs before any G74/G75 are single-quadrant, the format's default.
    singleQuadrant_ = true;
    layer_ = nullptr;
    currentX_ = currentY_ = currentI_ = currentJ_ = 0.0;
    pointCount_ = 0;
}

void GerberGeometryBuilder::appendPoint(const ShapePoint &point)
{
    if (++pointCount_ > pointBudget_)
        throw PcbReadError("layer too complex: more than " + std::to_string(pointBudget_) +
                           " points");
    current_.points.push_back(point);
}

void GerberGeometryBuilder::attach(const FabricationLayer *layer)
{
    layer_ = layer;
}

void GerberGeometryBuilder::flushShape()
{
    if (current_.points.empty())
        return;
    if (current_.flash)
        flashShapes_.push_back(current_);
    shapes_.push_back(current_);
    current_.points.clear();
}

void GerberGeometryBuilder::addPoint(double x, double y, float width)
{
    const double scale = layer_ ? layer_->unitScale : 1.0;
    appendPoint({static_cast<float>(x * scale), static_cast<float>(y * scale), width});
}

void GerberGeometryBuilder::addArc(double cx, double cy, double radius, double start, double end,
                                   float width, bool counterClockwise)
{
    constexpr double kTwoPi = 2.0 * kPi;
    if (counterClockwise && start >= end)
        end += kTwoPi;
    else if (!counterClockwise && start <= end)
        end -= kTwoPi;
    const double sweep = end - start;
    const double scale = layer_ ? layer_->unitScale : 1.0;
    const double radiusMm = std::fabs(radius * scale);
    // Chords within the tolerance: a fixed angle would leave 0.1 mm errors on large arcs.
    double step = kMaxArcStep;
    if (radiusMm > kChordTolerance)
        step = std::min(step, 2.0 * std::acos(1.0 - kChordTolerance / radiusMm));
    step = std::max(step, std::fabs(sweep) / kMaxArcPoints);
    const int n = static_cast<int>(std::fabs(sweep) / step);
    const double direction = counterClockwise ? 1.0 : -1.0;
    double last = start;
    for (int k = 0; k <= n; ++k) {
        last = start + direction * k * step;
        const ShapePoint point{static_cast<float>((std::cos(last) * radius + cx) * scale),
                               static_cast<float>((std::sin(last) * radius + cy) * scale), width};
        if (!current_.points.empty()) {
            const ShapePoint &previous = current_.points.back();
            if (previous.x == point.x && previous.y == point.y && previous.width == point.width)
                continue;
        }
        appendPoint(point);
    }
    if (last != end)
        appendPoint({static_cast<float>((std::cos(end) * radius + cx) * scale),
                     static_cast<float>((std::sin(end) * radius + cy) * scale), width});
}

void GerberGeometryBuilder::applyOperation(double x, double y, double i, double j,
                                           std::int32_t aperture, std::int32_t dCode,
                                           std::int32_t interpolation, bool plainPolyline)
{
    if (!layer_)
        throw PcbReadError("g is not binded");
    const Aperture *ap = plainPolyline ? nullptr : layer_->aperture(aperture);
    const double widthValue = ap ? ap->params.front() : 0.0;
    const float width = static_cast<float>(widthValue);
    if ((dCode == 1 || dCode == 2) && ap && widthValue == 0.0)
        return;
    if (dCode == 1 && !plainPolyline && !ap) {
        // A draw with an undefined aperture leaves nothing (the parser notes it): its path is
        // no region outline, and filling it would make copper of a whole board.
        flushShape();
        pendingStart_ = false;
        currentX_ = x;
        currentY_ = y;
        currentI_ = i;
        currentJ_ = j;
        return;
    }

    if (dCode == 1) {
        current_.flash = false;
        if (current_.points.size() <= 1)
            current_.clear = polarityClear_;
        if (interpolation == 1) {
            // The first draw of a file or after a flash starts at the current point.
            if (pendingStart_ || current_.points.empty()) {
                addPoint(currentX_, currentY_, width);
                pendingStart_ = false;
            }
            addPoint(x, y, width);
            if (current_.points.size() > 1 && width > 0.0f) {
                flushShape();
                current_.clear = polarityClear_;
                addPoint(x, y, width);
            }
        } else {
            const bool counterClockwise = interpolation == 3;
            double cx = currentX_ + i;
            double cy = currentY_ + j;
            if (singleQuadrant_) {
                // Unsigned offsets: the centre is the candidate giving an arc of at most a
                // quarter turn in the drawing direction with equal radii at both ends.
                double bestError = -1.0;
                for (int candidate = 0; candidate < 4; ++candidate) {
                    const double tx = currentX_ + ((candidate & 1) ? -std::fabs(i) : std::fabs(i));
                    const double ty = currentY_ + ((candidate & 2) ? -std::fabs(j) : std::fabs(j));
                    const double a0 = std::atan2(currentY_ - ty, currentX_ - tx);
                    const double a1 = std::atan2(y - ty, x - tx);
                    double sweep = counterClockwise ? a1 - a0 : a0 - a1;
                    while (sweep < 0.0)
                        sweep += 2.0 * kPi;
                    const double error = std::fabs(std::hypot(currentX_ - tx, currentY_ - ty) -
                                                   std::hypot(x - tx, y - ty)) +
                                         (sweep > kPi / 2.0 + 1e-6 ? 1e12 : 0.0);
                    if (bestError < 0.0 || error < bestError) {
                        bestError = error;
                        cx = tx;
                        cy = ty;
                    }
                }
            }
            const double radius = std::hypot(currentX_ - cx, currentY_ - cy);
            const double start = std::atan2(currentY_ - cy, currentX_ - cx);
            const double end = std::atan2(y - cy, x - cx);
            const bool stroke = ap && width > 0.0f;
            if (stroke) {
                if (current_.points.size() > 1)
                    flushShape();
                else
                    current_.points.clear();
                current_.clear = polarityClear_;
                addPoint(currentX_, currentY_, width);
            }
            pendingStart_ = false;
            const bool degenerate = singleQuadrant_ && x == currentX_ && y == currentY_;
            if (degenerate || radius == 0.0)
                addPoint(x, y, width);
            else
                addArc(cx, cy, radius, start, end, width, counterClockwise);
            if (stroke) {
                flushShape();
                current_.clear = polarityClear_;
                addPoint(x, y, width);
            }
        }
    } else if (dCode == 2) {
        flushShape();
        current_.flash = false;
        current_.clear = polarityClear_;
        current_.halfWidth = widthValue / 2.0;
        current_.name = "DRILL_SLOT";
        addPoint(x, y, width);
    } else if (dCode == 3) {
        if (ap) {
            flashAperture(x, y, aperture);
            pendingStart_ = true;
        }
    } else {
        return;
    }
    currentX_ = x;
    currentY_ = y;
    currentI_ = i;
    currentJ_ = j;
}

void GerberGeometryBuilder::flashAperture(double x, double y, std::int32_t apertureIndex)
{
    const Aperture &ap = *layer_->aperture(apertureIndex);
    const std::vector<double> &p = ap.params;
    flushShape();
    current_.flash = true;
    current_.clear = polarityClear_;
    current_.name = ap.name;

    auto closedPolygon = [&](const std::vector<std::pair<double, double>> &offsets,
                             double rotation) {
        for (auto offset : offsets) {
            rotateAboutOrigin(offset.first, offset.second, rotation);
            addPoint(x + offset.first, y + offset.second, 0.0f);
        }
        if (!offsets.empty()) {
            auto first = offsets.front();
            rotateAboutOrigin(first.first, first.second, rotation);
            addPoint(x + first.first, y + first.second, 0.0f);
        }
        flushShape();
    };

    if (ap.name == "C") {
        current_.halfWidth = p[0] / 2.0;
        if (p[0] > 0.0)
            addArc(x, y, p[0] / 2.0, 0.0, 2.0 * kPi, 0.0f, true);
    } else if (ap.name == "R") {
        if (p.size() >= 2 && p[0] > 0.0 && p[1] > 0.0) {
            const double w = p[0] / 2.0;
            const double h = p[1] / 2.0;
            addPoint(x - w, y - h, 0.0f);
            addPoint(x + w, y - h, 0.0f);
            addPoint(x + w, y + h, 0.0f);
            addPoint(x - w, y + h, 0.0f);
        }
    } else if (ap.name == "O") {
        if (p.size() >= 2 && p[0] > 0.0 && p[1] > 0.0) {
            const double w = p[0];
            const double h = p[1];
            if (w == h) {
                addArc(x, y, w / 2.0, 0.0, 2.0 * kPi, 0.0f, true);
            } else if (w < h) {
                const double r = w / 2.0;
                const double d = h / 2.0 - r;
                addArc(x, y + d, r, 0.0, kPi, 0.0f, true);
                addArc(x, y - d, r, kPi, 2.0 * kPi, 0.0f, true);
            } else {
                const double r = h / 2.0;
                const double d = w / 2.0 - r;
                addArc(x - d, y, r, kPi / 2.0, 1.5 * kPi, 0.0f, true);
                addArc(x + d, y, r, 1.5 * kPi, 2.5 * kPi, 0.0f, true);
            }
            if (!current_.points.empty()) {
                const ShapePoint first = current_.points.front();
                const ShapePoint last = current_.points.back();
                if (std::hypot(first.x - last.x, first.y - last.y) > 0.001)
                    current_.points.push_back(first);
            }
        }
    } else if (ap.name == "P") {
        if (p.size() >= 2 && p[1] >= 3.0 && p[1] <= 1000.0 && p[0] > 0.0) {
            const int n = static_cast<int>(p[1]);
            const double rotation = p.size() > 2 ? p[2] : 0.0;
            std::vector<std::pair<double, double>> vertices;
            for (int k = 0; k < n; ++k) {
                const double a = k * 2.0 * kPi / n;
                vertices.emplace_back(std::cos(a) * p[0] / 2.0, std::sin(a) * p[0] / 2.0);
            }
            closedPolygon(vertices, rotation);
        }
    } else if (ap.name == "M") {
        for (std::size_t k = 0; k < ap.primitiveCount(); ++k) {
            const std::vector<double> &v = ap.primitiveAt(k);
            const int code = static_cast<int>(v.front() + 0.5);
            if (code == 1 && v.size() >= 5 && v[2] > 0.0) {
                double cx = v[3];
                double cy = v[4];
                rotateAboutOrigin(cx, cy, v.size() > 5 ? v[5] : 0.0);
                addArc(x + cx, y + cy, v[2] / 2.0, 0.0, 2.0 * kPi, 0.0f, true);
                flushShape();
            } else if (code == 20 && v.size() >= 7) {
                // A vector line has square ends: its outline is a rectangle.
                const double dx = v[5] - v[3];
                const double dy = v[6] - v[4];
                const double length = std::hypot(dx, dy);
                if (length > 0.0 && v[2] > 0.0) {
                    const double nx = -dy / length * v[2] / 2.0;
                    const double ny = dx / length * v[2] / 2.0;
                    closedPolygon({{v[3] + nx, v[4] + ny},
                                   {v[3] - nx, v[4] - ny},
                                   {v[5] - nx, v[6] - ny},
                                   {v[5] + nx, v[6] + ny}},
                                  v.size() > 7 ? v[7] : 0.0);
                }
            } else if (code == 21 && v.size() >= 6 && v[2] > 0.0 && v[3] > 0.0) {
                const double w = v[2] / 2.0;
                const double h = v[3] / 2.0;
                closedPolygon({{v[4] - w, v[5] - h},
                               {v[4] + w, v[5] - h},
                               {v[4] + w, v[5] + h},
                               {v[4] - w, v[5] + h}},
                              v.size() > 6 ? v[6] : 0.0);
            } else if (code == 4 && v.size() >= 3 && v[2] >= 1.0) {
                const std::size_t n = static_cast<std::size_t>(v[2]);
                if (v.size() < 3 + 2 * n)
                    continue;
                std::vector<std::pair<double, double>> vertices;
                for (std::size_t m = 0; m < n; ++m)
                    vertices.emplace_back(v[3 + 2 * m], v[4 + 2 * m]);
                const double rotation = v.size() == 3 + 2 * (n + 1) + 1 ? v.back() : 0.0;
                closedPolygon(vertices, rotation);
            }
        }
    }
    flushShape();
    current_.clear = polarityClear_;
}

std::vector<FabricationShape> buildLayerShapes(const PcbFabricationFile &file,
                                               GerberGeometryBuilder &builder)
{
    builder.reset();
    const FabricationLayer *layer = file.layer();
    if (!layer)
        return {};
    builder.attach(layer);
    bool region = false;
    for (const FabricationCommand &command : layer->commands) {
        switch (command.kind) {
        case CommandKind::PolarityChange:
            builder.setPolarityClear(command.value != 0);
            break;
        case CommandKind::RegionMode:
            // A region's contour ends with the region.
            if (region != (command.value != 0))
                builder.flushShape();
            region = command.value != 0;
            break;
        case CommandKind::QuadrantMode:
            builder.setSingleQuadrant(command.value == 0);
            break;
        case CommandKind::Operation: {
            const bool plain = region || file.isOutlineFile;
            builder.applyOperation(command.x, command.y, command.i, command.j,
                                   plain ? -1 : command.aperture, command.dCode,
                                   command.interpolation, plain);
            break;
        }
        }
    }
    return builder.assembleShapes(file.isExcellon || file.isPlatedDrill, file.isOutlineFile, -1);
}

std::vector<FabricationShape> buildLayerShapes(const PcbFabricationFile &file)
{
    GerberGeometryBuilder builder;
    return buildLayerShapes(file, builder);
}
