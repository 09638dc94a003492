#pragma once

// The holes of the models selected for a 3D pocket, sorted into those other operations
// have claimed, tiny ones (never machined as holes), small ones that need their own tool
// and large ones the pocket tools reach; and the largest tool diameter that fits every
// small hole. Holes come measured from feature recognition through a HoleSource.

#include "HoleOutline.h"

#include <project/FaceSelection.h>
#include <project/Tool.h>

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

struct FaceRecord;

struct MeasuredHole
{
    QString meshName;
    std::int32_t holeGroup = -1;
    double diameter = 0.0; // mm, in work coordinates
    double depth = 0.0;
    bool blind = false;
    bool claimed = false; // taken by a thread or drill operation
    std::vector<int> wallFaces;
    std::vector<int> floorFaces; // blind holes only
};

// What feature recognition found on the selected models, for the full classification: the
// circular holes of every size, the special blind holes, the contour's hole outlines and the
// holes the project's 3D thread and drill operations claim.
struct CircularHoleRecord
{
    QString meshName;
    int holeId = -1;
    double diameter = 0.0;
    double depth = 0.0;
    bool blind = false;
    std::vector<int> wallFaces;
    std::vector<int> floorFaces;
    bool axisValid = false;
    QPointF axis;          // x, y of the hole's axis
    OutlinePoints outline; // the recognised boundary of a through hole; may be empty
};

struct SpecialBlindHoleRecord
{
    QString meshName;
    int id = -1;
    bool flagged = false;
    double diameter = 0.0;
    double depth = 0.0;
    std::vector<int> wallFaces;
    std::vector<int> floorFaces;
};

struct HoleRecognition
{
    // Every named mesh of a selected model's subtree to the model's name.
    std::map<QString, QString> ownerOf;
    std::vector<std::pair<QString, int>> claimedIdentities; // (mesh name, hole id)
    std::vector<CircularHoleRecord> circularHoles;
    std::vector<SpecialBlindHoleRecord> specialBlindHoles;
    std::vector<HoleOutline> outlines;
    // The model's faces along an outline; none when not given.
    std::function<FaceSelectionMap(const HoleOutline &)> facesAlongOutline;
};

// Feature recognition's holes of the given meshes. The program's one reads the scene.
class HoleSource
{
public:
    virtual ~HoleSource();
    virtual std::vector<MeasuredHole> holes(const QList<QByteArray> &meshIds) const = 0;
    // The full recognition (special holes and the contour's outlines too); false when the
    // source knows only the circular holes.
    virtual bool recognise(const QList<QByteArray> &meshIds, HoleRecognition &out) const;
};

struct HoleFeature
{
    QString key; // "Circular|mesh|id", "SpecialBlind|mesh|id" or "SpecialThrough|model|index"
    QString ownerName;
    QString meshName;
    int featureId = -1;
    int circularId = -1;
    int special = 1; // 0 circular
    bool blind = false;
    double circularDiameter = 0.0;
    double specialDiameter = 0.0;
    double sizeDiameter = 0.0;
    double depth = 0.0;
    std::vector<int> wallFaces;
    std::vector<int> floorFaces;
    std::vector<int> specialWallFaces;
    FaceSelectionMap facesByMesh;
    bool claimed = false;
    bool outlineConflict = false;
    int sizeClass = 2; // 0 claimed, 1 large, 2 small
};

struct SmallHoleDiameterRecommendation
{
    bool ok = false;
    double minimumFitDiameter = 0.0;
    double recommendedDiameter = 0.0;
    int mode = 0;
    QString status;
};

struct SmallHoleSummary
{
    bool analysed = false;
    bool reliable = true;
    bool smallBlindResolved = true;
    bool smallCountsMatch = true;
    bool hasSmallHoles = false;
    bool depthValid = false;
    bool recommendationOk = false;
    double minimumFitDiameter = 0.0;
    double recommendedDiameter = 0.0;
    int mode = 0;
    QString status;
    double minimumFitDiameterOrZero = 0.0;
    double depth = 0.0;
};

struct HoleGroupSummary
{
    bool present = false;
    bool sizeValid = true;
    bool depthValid = true;
    double minSize = 0.0;
    double depth = 0.0;
};

// Extent of the faces pocket roughing machines; bottom and top relative to the stock top.
struct RoughingExtent
{
    bool facesPresent = false;
    bool extentKnown = false;
    double depth = 0.0;
    double bottom = 0.0;
    double top = 0.0;
};

struct PocketHoleSummary
{
    bool analysed = false;
    bool reliable = true;
    HoleGroupSummary large;
    bool hasSmallHoles = false;
    bool smallSizeValid = false;
    bool smallDepthValid = false;
    double smallMinSize = 0.0;
    double smallDepth = 0.0;
    SmallHoleSummary small;
    RoughingExtent roughingExtent;
    FaceSelectionMap roughingFaces; // what pocket roughing machines; filled by the caller
    FaceSelectionMap holeWallFaces;

    // The summary of an analysis of the selected meshes.
    static PocketHoleSummary of(const struct HoleFeatureAnalysis &analysis);
};

struct HoleFeatureAnalysis
{
    std::vector<HoleOutline> outlines;
    std::vector<HoleFeature> holes; // every accepted hole, by key
    std::vector<HoleFeature> claimedHoles;
    std::vector<HoleFeature> openHoles;
    std::vector<HoleFeature> largeHoles;
    std::vector<HoleFeature> smallHoles;
    std::vector<HoleFeature> tinyHoles; // circular holes under 0.1 mm, never machined as holes
    int missingClaimedCount = 0;
    int conflictCount = 0;
    bool reliable = true;
    std::vector<int> largeOutlineIndices; // into outlines
    std::vector<int> smallOutlineIndices;
    FaceSelectionMap tinyHoleFaces;
    FaceSelectionMap tinyHoleWallFaces;
    FaceSelectionMap blindFloorFaces;
    FaceSelectionMap largeBlindFloorFaces;
    FaceSelectionMap smallBlindFloorFaces;
    bool smallBlindResolved = true;
    int unresolvedSmallBlindCount = 0;
    bool smallCountsMatch = true;
    int smallCountDifference = 0;
    // Walls and floors of every tiny and open hole: what the hole operations, not roughing,
    // machine; and the walls among them.
    FaceSelectionMap holeFaces;
    FaceSelectionMap holeWallFaces;

    static constexpr double kLargeHoleDiameter = 3.19; // mm
    static constexpr double kTinyHoleDiameter = 0.1;
    // The margin a small-hole tool keeps inside the smallest small hole.
    static constexpr double kFitMargin = 0.001;

    // One rule for every caller: a hole of 3.19 mm is large (no float round-off at the edge).
    static bool isLargeHoleDiameter(double diameter);
    static bool isTinyHoleDiameter(double diameter);

    // The recognised holes of one model's face records (each hole group once: diameter
    // twice its mean radius, its depth and floor); groups in `claimedGroups` are claimed.
    static std::vector<MeasuredHole>
    holesOfRecords(const QString &meshName, const std::vector<FaceRecord> &records,
                   const std::vector<std::int32_t> &claimedGroups = {});

    static HoleFeatureAnalysis build(const std::vector<MeasuredHole> &holes);
    static HoleFeatureAnalysis build(const HoleRecognition &recognition);
    static QString holeKey(const QString &kind, const QString &name, int index);
    // The faces of one kind (0, 1 or 2) that pocket roughing keeps: floors of blind holes go
    // (kind 2, the large ones' come back) and so do the hole faces. Removing the walls of very
    // thin holes from kinds 0 and 1 needs the scene and is the caller's.
    static FaceSelectionMap roughingFaces(const FaceSelectionMap &faces, int kind,
                                          const HoleFeatureAnalysis &analysis);
    static FaceSelectionMap withoutHoleFaces(const FaceSelectionMap &faces,
                                             const HoleFeatureAnalysis &analysis);
    static HoleFeatureAnalysis build(const HoleSource &source, const QList<QByteArray> &meshIds);

    static SmallHoleDiameterRecommendation
    recommendSmallHoleDiameter(const HoleFeatureAnalysis &analysis, int mode = 0);
    static SmallHoleSummary summariseSmallHoles(const HoleFeatureAnalysis &analysis);
    static HoleGroupSummary summariseLargeHoles(const HoleFeatureAnalysis &analysis);

    // The largest flat-end or ball-nose tool whose cutting diameter is at most
    // `maxDiameter` (ties: the smaller id). False when none fits.
    static bool chooseSmallHoleTool(const QList<Tool> &tools, double maxDiameter, Tool &chosen);
};
