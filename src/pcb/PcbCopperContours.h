#pragma once

// Closed 2D contours of the copper and outline layers rebuilt from the separate line
// segments the layers are drawn with: ends welded within 0.005 mm (a shorter segment joins
// its two ends, as the chords of small arcs need), every node of even degree, each loop
// walked in turn. And the contours of several layer objects as one region.
// Plain values in world millimetres; any thread.

#include "PcbAutoAlignment.h"
#include "PcbCopperNesting.h"

#include <geometry/ClipTypes.h>

#include <QString>

#include <vector>

enum class PcbContourLayerKind
{
    Copper,
    Outline,
};

// Two segment ends are one node within this distance (mm).
inline constexpr double kPcbCopperWeldDistance = 0.005;

// Appends the closed contours of one line object (x, y, z per vertex, two vertices a segment,
// placed by the world matrix). A copper object drawn within a 0.005 mm box is a point: true
// and nothing appended. On false the message, when given, holds the user's text; contours of
// this object may already be appended.
bool reconstructPcbContours(const std::vector<float> &xyz, const PcbPlacementMatrix &world,
                            PcbContourLayerKind kind, Clip::PathsD &contours, QString *message);

// The region of several drawings' contours: within one drawing (every object of one layer
// file, whose holes may sit in another object than the copper around them) even-odd, across
// drawings the union, so copper drawn by two files, or twice, does not cancel out. Outer
// boundaries run counter-clockwise and holes clockwise. With the nesting the merge found of
// the rings it gives, or none.
PcbCopperRegion pcbMergeObjectContours(const std::vector<Clip::PathsD> &perDrawing);

// The user's texts of the reading.
QString pcbClearanceNoSceneText();
QString pcbClearanceObjectGoneText();
QString pcbClearanceNoUsableContoursText();
QString pcbClearanceNotLinesText();
