/*
 * Derives the Bottom board box from the Top one by way of the two sides' world placements.
 * pcbAlignmentFromPlacements first requires equal in-plane rotation and scale, then builds the
 * matrix that carries Top world positions to Bottom ones and sends the Top box centre through it.
 * The small matrix helpers work in double on column-major arrays and serve that one computation.
 * The text functions word refusals that callers decide on themselves.
 */
#include "PcbAutoAlignment.h"

#include <QCoreApplication>

#include <cmath>

namespace {

const char *const kAlignmentContext = "PCBWorkflowController";
const char *const kBothSides = QT_TRANSLATE_NOOP(
    "PCBWorkflowController",
    "Automatic alignment requires PCB objects on both sides. Please align manually.");
const char *const kNoOriginal = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "The original PCB reference is unavailable. Please align manually.");
const char *const kDifferent = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "PCB layers on the same side have different placements or no "
                             "original geometry. Please align manually.");
const char *const kRotation = QT_TRANSLATE_NOOP(
    "PCBWorkflowController",
    "Top and Bottom have different rotation or scale. Please align manually.");

using Matrix = std::array<double, 16>;

// Column first, then row: at(m, 3, 0) is m[12], the x translation.
double at(const Matrix &m, int column, int row)
{
    return m[static_cast<size_t>(column * 4 + row)];
}

// The product a x b applies b first and a second, so the order of the arguments matters to the
// caller.
Matrix multiply(const Matrix &a, const Matrix &b)
{
    Matrix out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += at(a, k, r) * at(b, c, k);
            out[static_cast<size_t>(c * 4 + r)] = sum;
        }
    return out;
}

// The 3 x 3 minor without row r and column c.
double minor3(const Matrix &m, int row, int column)
{
    double v[9];
    int n = 0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (c != column && r != row)
                v[n++] = at(m, c, r);
    // v is column-major 3 x 3.
    return v[0] * (v[4] * v[8] - v[7] * v[5]) - v[3] * (v[1] * v[8] - v[7] * v[2]) +
           v[6] * (v[1] * v[5] - v[4] * v[2]);
}

// Laplace expansion along row 0, with signs + - + - over the columns.
double determinant(const Matrix &m)
{
    double det = 0.0;
    for (int c = 0; c < 4; ++c)
        det += ((c % 2) ? -1.0 : 1.0) * at(m, c, 0) * minor3(m, 0, c);
    return det;
}

// Divides by det without testing it, so the caller must have ruled out a value near zero.
Matrix inverse(const Matrix &m, double det)
{
    Matrix out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // The inverse is the adjugate (transposed cofactors) over the determinant.
            const double cofactor = (((r + c) % 2) ? -1.0 : 1.0) * minor3(m, r, c);
            // Row and column swap places on writing, which is the transposition: the cofactor of
            // row 0, column 3 lands at index 3, which is column 0, row 3.
            out[static_cast<size_t>(r * 4 + c)] = cofactor / det;
        }
    return out;
}

// Placements arrive as floats; widening them first keeps the determinant, inverse and product from
// adding float rounding of their own.
Matrix widen(const PcbPlacementMatrix &m)
{
    Matrix out{};
    for (size_t i = 0; i < 16; ++i)
        out[i] = static_cast<double>(m[i]);
    return out;
}

} // namespace

QString pcbAlignmentNeedsBothSidesText()
{
    return QCoreApplication::translate(kAlignmentContext, kBothSides);
}

QString pcbAlignmentNoOriginalText()
{
    return QCoreApplication::translate(kAlignmentContext, kNoOriginal);
}

QString pcbAlignmentDifferentPlacementsText()
{
    return QCoreApplication::translate(kAlignmentContext, kDifferent);
}

bool pcbPlacementsDiffer(const PcbPlacementMatrix &a, const PcbPlacementMatrix &b)
{
    // Compared element by element with an absolute limit, so translations of 10 and 10.00005 count
    // as one placement. A matrix holding a NaN differs even from itself.
    for (size_t i = 0; i < 16; ++i)
        if (!std::isfinite(a[i]) || !std::isfinite(b[i]) || std::fabs(a[i] - b[i]) > 0.0001f)
            return true;
    return false;
}

PcbAutoAlignmentResult pcbAlignmentFromPlacements(const PcbOutlineDatum &top, double centreZ,
                                                  const PcbPlacementMatrix &topPlacement,
                                                  const PcbPlacementMatrix &bottomPlacement)
{
    // success stays false until the last step, while topDatum is filled even when the call
    // refuses.
    PcbAutoAlignmentResult result;
    result.topDatum = top;
    // Rotation and scale in the board plane: the upper-left 2 x 2 of each.
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r) {
            const size_t i = static_cast<size_t>(c * 4 + r);
            // Written as a negated "within limit" so that a NaN element, which fails every
            // comparison, is refused as well.
            if (!(std::fabs(topPlacement[i] - bottomPlacement[i]) <= 0.00001f)) {
                result.message = QCoreApplication::translate(kAlignmentContext, kRotation);
                return result;
            }
        }
    const Matrix t = widen(topPlacement);
    const double det = determinant(t);
    // Negated for the same reason; it must come before inverse(), which divides by this value.
    if (!(std::fabs(det) >= 0.00000001))
        return result;
    // The inverse Top placement takes a world point back to the coordinates both sides were drawn
    // in, and the Bottom placement takes it out again. With Top moved by (10, 0) and Bottom by
    // (60, 5), d is a move by (50, 5).
    const Matrix d = multiply(widen(bottomPlacement), inverse(t, det));
    const double cx = (top.minX + top.maxX) / 2.0;
    const double cy = (top.minY + top.maxY) / 2.0;
    // The centre z enters because a placement tilted out of the plane lets z shift x and y; for a
    // flat one those terms are zero.
    const double x = at(d, 0, 0) * cx + at(d, 1, 0) * cy + at(d, 2, 0) * centreZ + at(d, 3, 0);
    const double y = at(d, 0, 1) * cx + at(d, 1, 1) * cy + at(d, 2, 1) * centreZ + at(d, 3, 1);
    if (!std::isfinite(x) || !std::isfinite(y))
        return result;
    // Copying the Top datum keeps its size and flags; the box is then shifted, not transformed
    // corner by corner. In the example above, a centre at (20, 20) maps to (70, 25), so both x
    // limits gain 50 and both y limits gain 5.
    result.bottomDatum = top;
    result.bottomDatum.minX += x - cx;
    result.bottomDatum.maxX += x - cx;
    result.bottomDatum.minY += y - cy;
    result.bottomDatum.maxY += y - cy;
    result.success = true;
    return result;
}
