/*
 * Judges a Top/Bottom pair of box centres and sizes and turns it into a translation or a refusal
 * with text for the user. computeDatumAlignmentOffset runs its checks from missing data to
 * incompatible sizes, and the first that fails decides the message. The remaining functions serve
 * the steps around that decision: measuring how far two centres lie apart, folding an offset into
 * a stored matrix, and wording the result. Nothing is kept between calls, so each result depends
 * on its arguments and, for texts, on the installed translation.
 */
#include "PcbAlignmentDecision.h"

#include "PcbOutlineDatums.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// QT_TRANSLATE_NOOP only marks the literal for extraction and leaves it in English; generic()
// translates it when used. The context named here must stay the one generic() passes, or the
// lookup finds nothing and the English text is shown.
const char *const kNoPair = QT_TRANSLATE_NOOP(
    "PcbAlignment", "Automatic alignment requires a mapped PCB Outline or an inferred largest "
                    "closed contour on both sides.");
const char *const kBadCentre = QT_TRANSLATE_NOOP(
    "PcbAlignment", "Automatic alignment found invalid PCB outline datum coordinates.");
const char *const kBadSize = QT_TRANSLATE_NOOP(
    "PcbAlignment", "Automatic alignment found invalid PCB outline datum dimensions.");
const char *const kSizesDiffer = QT_TRANSLATE_NOOP(
    "PcbAlignment", "Top and Bottom PCB outline datums do not have compatible dimensions "
                    "(difference %1 mm, allowed %2 mm). Please align manually.");
const char *const kInferred = QT_TRANSLATE_NOOP(
    "PcbAlignment", "Aligned automatically using side-specific PCB outline datums (including an "
                    "inferred contour): X %1 mm, Y %2 mm (tolerance %3 mm).");
const char *const kMapped = QT_TRANSLATE_NOOP(
    "PcbAlignment", "Aligned automatically using side-specific mapped PCB outlines: X %1 mm, Y "
                    "%2 mm (tolerance %3 mm).");

// Three decimals without an exponent, so 2.5 reads "2.500" and an offset of 0.0004 mm reads
// "0.000" though it is not zero.
QString fixed(double value)
{
    return QString::number(value, 'f', 3);
}

QString generic(const char *text)
{
    return QCoreApplication::translate("PcbAlignment", text);
}

bool finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

QString pcbMatchedOutlineAlignmentVersion()
{
    return QStringLiteral("pcb_matched_outline_translation_v5");
}

QString pcbSharedReferenceAlignmentVersion()
{
    return QStringLiteral("pcb_virtual_top_reference_v2");
}

// The outcome starts as a refusal and is turned into a success only after the last check, so every
// early return already carries needsManualCorrection, the tolerance and the version. A tolerance
// that is zero, negative or NaN falls back to the default.
PcbAutoAlignmentOutcome computeDatumAlignmentOffset(const PcbAutoAlignmentInput &in)
{
    PcbAutoAlignmentOutcome out;
    out.tolerance = in.tolerance > 0.0 ? in.tolerance : kPcbAlignmentTolerance;
    out.algorithmVersion = pcbMatchedOutlineAlignmentVersion();
    out.needsManualCorrection = true;
    if (!in.topValid || !in.bottomValid) {
        out.message = generic(kNoPair);
        return out;
    }
    if (!finite({in.topCenterX, in.topCenterY, in.bottomCenterX, in.bottomCenterY})) {
        out.message = generic(kBadCentre);
        return out;
    }
    // Sizes must be finite before they are compared: a NaN difference would answer false to the
    // "greater than allowed" test below and pass as a match.
    const double sizes[] = {in.topWidth, in.topHeight, in.bottomWidth, in.bottomHeight};
    if (std::any_of(std::begin(sizes), std::end(sizes),
                    [](double s) { return !std::isfinite(s) || s <= 0.0; })) {
        out.message = generic(kBadSize);
        return out;
    }
    // Width is compared with width and height with height, and the worse axis counts: 100 x 80
    // against 100.2 x 79.9 differs by 0.2. Both figures are stored before the test, so a refusal
    // reports them too.
    out.dimensionDifference =
        std::max(std::abs(in.topHeight - in.bottomHeight), std::abs(in.topWidth - in.bottomWidth));
    out.allowedDifference =
        allowedDatumDifference(in.topWidth, in.topHeight, in.bottomWidth, in.bottomHeight);
    if (out.dimensionDifference > out.allowedDifference) {
        out.message =
            generic(kSizesDiffer).arg(fixed(out.dimensionDifference), fixed(out.allowedDifference));
        return out;
    }
    out.needsManualCorrection = false;
    out.offsetValid = true;
    // Top minus Bottom, to be added to the Bottom side: centres at x 50 and 47.5 give +2.5.
    out.offsetX = in.topCenterX - in.bottomCenterX;
    out.offsetY = in.topCenterY - in.bottomCenterY;
    // One inferred side is enough for the text that mentions an inferred contour.
    const char *text = in.topInferred || in.bottomInferred ? kInferred : kMapped;
    out.message = generic(text).arg(fixed(out.offsetX), fixed(out.offsetY), fixed(out.tolerance));
    return out;
}

// Axis by axis rather than straight-line: centres 0.03 apart in x and 0.04 in y give 0.04, not
// 0.05.
double pcbCentreResidual(double ax, double ay, double bx, double by)
{
    const double r = std::max(std::abs(ax - bx), std::abs(ay - by));
    return std::isfinite(r) ? r : std::numeric_limits<double>::infinity();
}

QList<double> pcbAccumulateTranslation(const QList<double> &matrix, double dx, double dy)
{
    QList<double> m = matrix;
    const bool readable = m.size() == 16 && std::all_of(m.begin(), m.end(),
                                                        [](double v) { return std::isfinite(v); });
    if (!readable) {
        m.clear();
        // In a 4 x 4 column-major list the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
        for (int i = 0; i < 16; ++i)
            m << (i % 5 == 0 ? 1.0 : 0.0);
    }
    // T x M with T = translate(dx, dy, 0): each column's x gains dx times its w, y likewise.
    for (int c = 0; c < 4; ++c) {
        // For an affine matrix w is 0 in the first three columns and 1 in the last, so only
        // elements 12 and 13 change: a translation of (10, 5) moved by (2, -1) becomes (12, 4),
        // with rotation and scale kept.
        const double w = m[c * 4 + 3];
        m[c * 4 + 0] += dx * w;
        m[c * 4 + 1] += dy * w;
    }
    return m;
}

bool pcbAlignmentAlreadyInPlace(const QList<double> &topPlacement, double topX, double topY,
                                double bottomX, double bottomY, double e)
{
    // Elements 12 and 13, the translation column, are read below, so a list of another length
    // counts as not in place.
    if (topPlacement.size() != 16)
        return false;
    return pcbCentreResidual(topX, topY, topPlacement[12], topPlacement[13]) <= e &&
           pcbCentreResidual(topX, topY, bottomX, bottomY) <= e;
}

QString pcbSharedReferenceAlignedText(double dx, double dy, double tolerance)
{
    // These two texts belong to another translation context than the ones above, so they can't go
    // through generic().
    return QCoreApplication::translate("PCBAlignmentController",
                                       "Aligned automatically using the shared Top "
                                       "reference: X %1 mm, Y %2 mm (tolerance %3 "
                                       "mm).")
        .arg(fixed(dx), fixed(dy), fixed(tolerance));
}

QString pcbAlignmentVerificationFailedText(double residual, double tolerance)
{
    return QCoreApplication::translate("PCBAlignmentController",
                                       "Automatic alignment verification failed "
                                       "(residual %1 mm, tolerance %2 mm). Please "
                                       "align manually.")
        .arg(fixed(residual), fixed(tolerance));
}
