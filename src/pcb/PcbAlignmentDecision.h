#pragma once

// The automatic Top/Bottom alignment's decision over one datum pair: whether the two boxes
// agree well enough to be lined up, the XY translation that lines them up, the check of the
// result and the accumulation of accepted translations. The alignment only translates. Plain
// values in world millimetres; any thread.

#include <QList>
#include <QString>

#include <array>

inline constexpr double kPcbAlignmentTolerance = 0.05;
// Below this in both axes an offset moves nothing.
inline constexpr double kPcbNegligibleOffset = 1e-9;

struct PcbAutoAlignmentInput
{
    double topCenterX = 0.0, topCenterY = 0.0;
    double bottomCenterX = 0.0, bottomCenterY = 0.0;
    QString topSourceId, bottomSourceId;
    bool topValid = false, bottomValid = false;
    bool topInferred = false, bottomInferred = false;
    double topWidth = 0.0, topHeight = 0.0;
    double bottomWidth = 0.0, bottomHeight = 0.0;
    double tolerance = kPcbAlignmentTolerance;
};

struct PcbAutoAlignmentOutcome
{
    bool offsetValid = false;
    bool needsManualCorrection = false;
    double offsetX = 0.0, offsetY = 0.0;
    double residual = 0.0;
    double dimensionDifference = 0.0;
    double allowedDifference = 0.0;
    double tolerance = kPcbAlignmentTolerance;
    QString algorithmVersion;
    QString message;
};

// The versions a stored alignment was made by: the matched outlines, or the shared Top
// reference when no Outline is mapped.
QString pcbMatchedOutlineAlignmentVersion();
QString pcbSharedReferenceAlignmentVersion();

// Refuses (needsManualCorrection, with the user's message) a pair that is missing, not
// finite, empty or of sizes that differ by more than the datum allowance; else the offset
// that brings the Bottom centre onto the Top one.
PcbAutoAlignmentOutcome computeDatumAlignmentOffset(const PcbAutoAlignmentInput &input);

// The larger axis distance between two centres, the measure the result is checked by.
double pcbCentreResidual(double ax, double ay, double bx, double by);

// A face matrix (16 values, column-major) as the translation product T x M with T a pure XY
// translation; anything but 16 finite values reads as the identity.
QList<double> pcbAccumulateTranslation(const QList<double> &matrix, double dx, double dy);

// Whether an unforced run has nothing to do: the stored placement (16 values) already sits
// on the Top centre and the Bottom centre on it, within e.
bool pcbAlignmentAlreadyInPlace(const QList<double> &topPlacement, double topX, double topY,
                                double bottomX, double bottomY, double e);

// The shared-reference success text and the failed-check text.
QString pcbSharedReferenceAlignedText(double dx, double dy, double tolerance);
QString pcbAlignmentVerificationFailedText(double residual, double tolerance);
