#pragma once

// The board outline a side gets from its outline fallback, as plain values: the build result,
// the key and signature texts by which a built outline is found again and known current, the
// sides it is built from and for, and its separate line segments. The user's texts of the
// build. Any thread.

#include "PcbOutlineContour.h"

#include <project/PcbProjectState.h>

#include <QString>

#include <vector>

struct PcbOutlineBuildResult
{
    bool ok = false;
    QString message;
    QString objectId;

    static PcbOutlineBuildResult failure(const QString &message);
};

// "bottom" for side 2, "top" for any other.
QString pcbOutlineSideWord(int side);
// fallbackId "|" side word.
QString pcbGeneratedOutlineKey(const QString &fallbackId, int side);
// The derived layer kind: 3 for the Bottom, 2 for any other side.
int pcbOutlineDerivedKind(int side);
// The side the fallback's contours were picked on (1 or 2).
int pcbOutlineFallbackSourceSide(const PcbOutlineFallback &fallback);
// The requested side when 1 or 2, else the fallback's source side.
int pcbOutlineTargetSide(const PcbOutlineFallback &fallback, int requested);

// "%count:" then "x,y;" for each point with 4 decimals.
void appendContourText(QString &text, const std::vector<PcbContourPoint> &points);

// The closed polygon in single precision as separate segments at height z (x, y, z for each
// of 2 (n - 1) vertices, the first point repeated at the end); false for fewer than 3 points.
bool pcbOutlineSegmentVertices(const std::vector<PcbContourPoint> &points, float z,
                               std::vector<float> &xyz);

// The generated-outline bits of a state word: Top 1, Bottom 2.
int pcbGeneratedOutlineBits(const QString &state);
// The state word of the bits; empty for 0.
QString pcbGeneratedOutlineWord(int bits);

// The user's texts.
QString pcbOutlineDeletedText();
QString pcbOutlineModeDisabledText();
QString pcbOutlineNotDoubleText();
QString pcbOutlineNeedsOneText();
QString pcbOutlineNeedsTwoText();
QString pcbOutlineNoSceneText();
QString pcbOutlineTooFewEdgesText();
QString pcbCenterlineTooFewEdgesText();
QString pcbSingleOutlineSelectedText();
QString pcbMirroredOutlineText();
