#pragma once

// The two operations that machine the small holes a pocket's main tool cannot enter: a 3D
// pocket over the floors of the small blind holes and a 3D contour round the small through
// holes, both with the pocket entry's small-hole tool. GUI thread.

#include <project/FaceSelection.h>

#include <QString>

#include <functional>
#include <memory>

class Contour3DPath;
class Paths;
class Pocket3DPath;
struct HoleFeatureAnalysis;
struct Pocket3DScheme;

struct SmallHoleOperations
{
    std::unique_ptr<Pocket3DPath> pocket;
    std::unique_ptr<Contour3DPath> contour;
};

// Number of connected face groups of a selection, from feature recognition; 0 when unknown.
using FaceGroupCounter = std::function<int(const FaceSelectionMap &)>;

// Neither record when the analysis is unreliable, the entry names no small-hole tool or the
// library does not know it; the pocket only when every small blind hole has its floor, the
// contour only when the small through holes and their outlines agree. The tool is read through
// RecommendationServices::library().
SmallHoleOperations createSmallHoleOperations(const Pocket3DScheme &entry,
                                              const HoleFeatureAnalysis &analysis,
                                              const QString &pocketName, const QString &contourName,
                                              const FaceGroupCounter &countFaceGroups = {});

// Gives a record a face selection of hole floors: the selection, the meshes it names and, when
// known, the number of face groups as its object count. Nothing for a record or selection
// without faces.
void applySmallHoleFloorSelection(Paths *record, const FaceSelectionMap &selection,
                                  const FaceGroupCounter &countFaceGroups = {});
