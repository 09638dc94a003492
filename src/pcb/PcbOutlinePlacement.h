#pragma once

// Moving a picked outline contour into the other board side's placement: by the transform
// between the two placements of a shared outline, or by a move between datum or content
// centres, mirrored in X when the sides stand mirrored to each other. Each way leaves a
// signature naming it and its numbers, by which a stored outline tells it is current. Plain
// values in world millimetres; any thread.

#include "PcbAutoAlignment.h"
#include "PcbOutlineContour.h"

#include <QString>

#include <array>
#include <vector>

using PcbPoint3 = std::array<double, 3>;

struct PcbSidePlacement
{
    float z = 0.0f;
    QString transformSignature;
};

inline constexpr const char *kPcbSameSideSignature = "same-side-v1";
inline constexpr const char *kPcbSharedOutlineSignature = "shared-outline-root-v1";
inline constexpr const char *kPcbDatumWay = "alignment-datum-v1";
inline constexpr const char *kPcbContentWay = "placement-center-v1";

PcbPlacementMatrix pcbIdentityPlacement();
bool isMatrixFinite(const PcbPlacementMatrix &m);
bool matricesEqualWithin(const PcbPlacementMatrix &a, const PcbPlacementMatrix &b,
                         double tolerance);
// "|" and the 16 entries column by column, each with 6 decimals and a comma.
void appendMatrixText(QString &text, const PcbPlacementMatrix &m);

// The centre of the points' box; (0, 0) for none.
PcbContourPoint contourBoxCentre(const std::vector<PcbContourPoint> &points);

// A mirror of X about a, then a move of a onto b.
PcbPlacementMatrix pcbMirrorXOnto(const PcbPoint3 &a, const PcbPoint3 &b);

// Each point, at height h, through the matrix with its perspective divide (a factor of 1 where
// w is about 0); returns the height of the first point, h for none.
float pcbTransformContour(const PcbPlacementMatrix &m, double h,
                          std::vector<PcbContourPoint> &points);

// Moves the points from source to target; mirrored turns them over in X about the source
// first, as a Bottom standing mirrored to the Top needs.
void pcbMoveContour(std::vector<PcbContourPoint> &points, const PcbPoint3 &source,
                    const PcbPoint3 &target, bool mirrored);

// The signature of a move: the way, both points with 4 decimals, and the mirror when taken.
QString pcbMoveSignature(const char *way, const PcbPoint3 &source, const PcbPoint3 &target,
                         bool mirrored);
