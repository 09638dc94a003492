#pragma once

// What a picked face grows into on a model while a Surface choice runs: its chain of connected
// faces of one orientation class, the faces of its feature class at its height (holes: of its
// radius and depth), or the faces with boxes like its own. Read on the user records, with
// current top shading when the settings use it. Plain values; any thread.

#include "FaceChoice.h"
#include "ModelFaces.h"

#include <cstdint>
#include <vector>

namespace features {

// The faces that leave the selection, then those that join it; adds says whether the
// selection is added to (and tidied) at all.
struct FaceGrowth
{
    std::vector<std::int32_t> added;
    std::vector<std::int32_t> removed;
    bool adds = false;
};

// A vertical face (a cone only when shallower than the vertical angle): the finishing wall
// filter holds it back from a choice's growth.
bool isFinishingWall(const FaceRecord &face, const FaceMatchSettings &settings);

// 0 hole wall, 1 boss wall, 2 upward floor, 3 other face at a height, 4 nothing to match.
std::int32_t featureClass(const FaceRecord *face, const FaceMatchSettings &settings);
// A downward horizontal plane within 1 of the model's lowest centroid height.
bool isBottomFace(const FaceRecord &face, const FaceMatchSettings &settings,
                  double lowestCentroid);

// The picked face's chain: connected faces of its orientation class reachable from the top
// (a hidden pick alone joins, or leaves when shaded faces are not allowed). finishingFilter:
// finishing walls stop the chain. Nothing for a face without a record.
FaceGrowth faceChain(const ModelFaces &model, std::int32_t picked,
                     const FaceMatchSettings &settings, bool finishingFilter);

// The faces of the picked face's feature class at its height, unshaded; a bottom face or a
// shaded pick alone.
FaceGrowth similarFeatureFaces(const ModelFaces &model, std::int32_t picked,
                               const FaceMatchSettings &settings, bool finishingFilter);

// Set, finite and not inverted in x, y and z.
bool isFaceBoxValid(const FaceRecord &face);

// Whether the face's box has the reference's centre height and/or size (within 0.001, the
// size also turned a quarter), as the settings' same-bounds switches ask; false with both off.
bool hasSameBounds(const FaceRecord &face, const FaceRecord &reference,
                   const FaceMatchSettings &settings);

// The model's faces whose boxes match the reference's, in record order; finishingFilter leaves
// out finishing walls.
std::vector<std::int32_t> sameBoundsFaces(const std::vector<FaceRecord> &ucsRecords,
                                          const FaceRecord &reference,
                                          const FaceMatchSettings &settings, bool finishingFilter);

} // namespace features
