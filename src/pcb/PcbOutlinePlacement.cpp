/*
 * Builds, compares and applies 4x4 placements stored column by column, and writes placements and
 * moves as text with fixed decimals, so that equal input gives equal text. The translation sits in
 * entries 12 to 14, on which both the mirror builder and the contour transform rely. The functions
 * share no state and change a contour in place.
 */
#include "PcbOutlinePlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

PcbPlacementMatrix pcbIdentityPlacement()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

bool isMatrixFinite(const PcbPlacementMatrix &m)
{
    return std::all_of(m.begin(), m.end(), [](float v) { return std::isfinite(v); });
}

bool matricesEqualWithin(const PcbPlacementMatrix &a, const PcbPlacementMatrix &b, double tolerance)
{
    // The negated comparison makes a NaN in either matrix count as a difference.
    for (std::size_t i = 0; i < 16; ++i)
        if (!(std::fabs(double(a[i]) - double(b[i])) <= tolerance))
            return false;
    return true;
}

void appendMatrixText(QString &text, const PcbPlacementMatrix &m)
{
    text += QLatin1Char('|');
    for (float v : m)
        text += QString::number(double(v), 'f', 6) + QLatin1Char(',');
}

PcbContourPoint contourBoxCentre(const std::vector<PcbContourPoint> &points)
{
    if (points.empty())
        return {};
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const PcbContourPoint &p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return {(minX + maxX) / 2.0, (minY + maxY) / 2.0};
}

PcbPlacementMatrix pcbMirrorXOnto(const PcbPoint3 &a, const PcbPoint3 &b)
{
    PcbPlacementMatrix m = pcbIdentityPlacement();
    m[0] = -1.0f;
    // With a at x = 10 and b at x = 50 this is 60, so 10 lands on 50 and 12 on 48.
    m[12] = float(b[0] + a[0]);
    m[13] = float(b[1] - a[1]);
    m[14] = float(b[2] - a[2]);
    return m;
}

float pcbTransformContour(const PcbPlacementMatrix &m, double h,
                          std::vector<PcbContourPoint> &points)
{
    auto at = [&m](int column, int row) { return double(m[std::size_t(column * 4 + row)]); };
    float z = float(h);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double x = points[i].x, y = points[i].y;
        const double w = at(0, 3) * x + at(1, 3) * y + (at(2, 3) * h + at(3, 3));
        // The contour is flat at height h, so h takes the place of z; an affine matrix has w = 1
        // and a factor of 1.
        const double f = std::fabs(w) > 1e-8 ? 1.0 / w : 1.0;
        points[i].x = (at(0, 0) * x + at(1, 0) * y + (at(2, 0) * h + at(3, 0))) * f;
        points[i].y = (at(0, 1) * x + at(1, 1) * y + (at(2, 1) * h + at(3, 1))) * f;
        // One height stands for the whole contour, so under a tilting matrix it holds for the
        // first point alone.
        if (i == 0)
            z = float((at(0, 2) * x + at(1, 2) * y + (at(2, 2) * h + at(3, 2))) * f);
    }
    return z;
}

void pcbMoveContour(std::vector<PcbContourPoint> &points, const PcbPoint3 &source,
                    const PcbPoint3 &target, bool mirrored)
{
    for (PcbContourPoint &p : points) {
        // From source 10 to target 50, x = 12 becomes 48 mirrored and 52 plain, the mirrored
        // result agreeing with pcbMirrorXOnto.
        p.x = mirrored ? target[0] - (p.x - source[0]) : p.x + (target[0] - source[0]);
        p.y += target[1] - source[1];
    }
}

QString pcbMoveSignature(const char *way, const PcbPoint3 &source, const PcbPoint3 &target,
                         bool mirrored)
{
    auto n = [](double v) { return QString::number(v, 'f', 4); };
    QString text = QStringLiteral("fallback-side-v4|%1|src=%2,%3,%4|dst=%5,%6,%7")
                       .arg(QLatin1String(way), n(source[0]), n(source[1]), n(source[2]),
                            n(target[0]), n(target[1]), n(target[2]));
    if (mirrored)
        text += QStringLiteral("|mirror-x");
    return text;
}
