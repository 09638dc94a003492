#pragma once

// What a face pick in the 3D view selects and how far a selection may grow while an
// operation's faces are chosen: the face choice state, the face-matching settings, and the
// face selection as it travels between choosers and recognition queries. The scene whose
// models are chosen owns its state; GUI thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace features {

// Per mesh name (byte order), the face ids selected on that mesh in selection order; readers
// drop repeats and ids of 0 or less.
using FaceIdSet = std::map<std::string, std::vector<std::int32_t>>;

// The distinct ids above 0 in first-seen order.
std::vector<std::int32_t> distinctPositiveIds(const std::vector<std::int32_t> &ids);

// One mesh's face selection as the queries read it: the distinct positive selected ids in
// first-seen order; when there is none, the picked face when it is positive; else nothing.
std::vector<std::int32_t> selectedFaceIds(const std::vector<std::int32_t> &selectedFaces,
                                          std::int32_t pickedFace);

enum class FaceSelectionMode : std::uint32_t
{
    Off = 0,        // a click picks single faces
    Surface = 1,    // surfaces, with chain, feature and same-bounds growth
    Hole = 2,       // holes of drilling and threading
    ThreadWall = 3, // the wall a thread is cut in
};

// One hole group of one model mesh.
struct HoleGroupKey
{
    std::string meshName;
    std::int32_t holeGroup = -1;
};

// The strict order of hole keys: by mesh name byte by byte (a proper prefix first), then by
// group.
bool compareNameKey(const HoleGroupKey &a, const HoleGroupKey &b);

// 0 for a diameter that is not a number or negative, 2 from 3.2 mm up (within 0.01), 1 for
// a small hole.
std::int32_t holeSizeClass(double diameter);

// The switches and tolerances of face matching. Lengths in mm, angles as named.
struct FaceMatchSettings
{
    bool chainSelection = false;
    bool featureSelection = false;
    bool useTopShading = true;
    bool allowShadedFace = false;
    bool active = false;
    bool chainSameHeight = false;
    bool sameBoundsCenterZ = false;
    bool sameBoundsSize = false;
    double radiusRatioTolerance = 0.1;
    double coneSemiAngleTolerance = 0.0873; // radians
    double downwardCosine = 0.9659;
    double verticalAngle = 1.0; // degrees
    double holeRadiusTolerance = 10.0;
    double holeDepthTolerance = 10.0;
    double featureHeightTolerance = 159.0;
    double coneAngle = 1.0; // degrees
};

// The face choice state of the choice running on one scene's models.
class FeatureCache
{
public:
    // Starts (enable) or ends a surface choice; match switches and the stored choice stay.
    void resetKeep(bool enable);
    // Starts a hole choice; plainFaces lets a face that is no hole be taken alone.
    void resetForHoles(bool enable, bool sameDiameter, bool sameDepth, bool allSimilar,
                       bool plainFaces);
    void resetWith(bool enable, bool sameDiameter, bool sameDepth, bool allSimilar);
    // Starts a thread wall choice; answers enable.
    bool resetForThreadWalls(bool enable, bool sameDiameter, bool sameDepth, bool allSimilar,
                             bool plainFaces);
    // Ends a choice; whether recognition changed the selection stays readable.
    void reset();

    void setMatchSwitches(bool sameDiameter, bool sameDepth, bool allSimilar);
    // Same-bounds choice excludes chains and features.
    void setSameBounds(bool centerZ, bool size);
    void setFinishing(bool on);
    // Sorted by compareNameKey, repeats dropped.
    void setExcludedHoles(const std::vector<HoleGroupKey> &keys);
    void setFaceMap(const FaceIdSet &choice, std::int32_t count);
    // Forgets the stored choice and its count; answers 0, the count it leaves.
    std::int32_t clearFaceMap();
    // Only while a choice mode is on.
    void markSelectionChanged();
    bool isSelectionChanged() const { return selectionChanged; }
    bool isPickActive() const { return mode != FaceSelectionMode::Off; }

    FaceSelectionMode mode = FaceSelectionMode::Off;
    bool selectionChanged = false;
    bool allowPlainFaces = false;
    bool finishingWallFilter = false;
    bool matchSameDiameter = false;
    bool matchSameDepth = false;
    bool matchAllSimilar = false;
    FaceIdSet storedChoice;
    bool hasStoredChoice = false;
    std::int32_t storedChoiceCount = 0;
    std::vector<HoleGroupKey> excludedHoles;

    // The matching settings this choice switches and the recognition queries of its models
    // read.
    FaceMatchSettings settings;

private:
    void clearForModeChange();
    void startMatching(FaceSelectionMode on, bool enable, bool sameDiameter, bool sameDepth,
                       bool allSimilar, bool plainFaces);
};

} // namespace features
