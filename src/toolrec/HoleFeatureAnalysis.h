#pragma once

// The holes of the models selected for a 3D pocket, sorted into those other operations
// have claimed, tiny ones (never machined as holes), small ones that need their own tool
// and large ones the pocket tools reach; and the largest tool diameter that fits every
// small hole. Holes come measured from feature recognition through a HoleSource.

#include <project/Tool.h>

#include <QList>
#include <QString>

#include <cstdint>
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
};

// Feature recognition's holes of the given meshes. The program's one reads the scene.
class HoleSource
{
public:
    virtual ~HoleSource();
    virtual std::vector<MeasuredHole> holes(const QList<QByteArray> &meshIds) const = 0;
};

struct HoleFeature
{
    QString key; // "mesh#group"
    QString meshName;
    int featureId = -1;
    bool blind = false;
    double sizeDiameter = 0.0;
    double depth = 0.0;
    bool claimed = false;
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

    // The summary of an analysis of the selected meshes.
    static PocketHoleSummary of(const struct HoleFeatureAnalysis &analysis);
};

struct HoleFeatureAnalysis
{
    std::vector<HoleFeature> largeHoles;
    std::vector<HoleFeature> smallHoles;
    std::vector<HoleFeature> claimedHoles;
    std::vector<HoleFeature> tinyHoles;
    bool reliable = true;

    static constexpr double kLargeHoleDiameter = 3.19; // mm
    static constexpr double kTinyHoleDiameter = 0.1;
    // The margin a small-hole tool keeps inside the smallest small hole.
    static constexpr double kFitMargin = 0.001;

    // One rule for every caller: a hole of 3.19 mm is large (no float round-off at the edge).
    static bool isLargeHoleDiameter(double diameter);
    static bool isTinyHoleDiameter(double diameter);

    // The recognised holes of one model's face records (each hole group once: diameter
    // twice its mean radius, its depth and floor); groups in `claimedGroups` are claimed.
    static std::vector<MeasuredHole> holesOfRecords(const QString &meshName,
                                                    const std::vector<FaceRecord> &records,
                                                    const std::vector<std::int32_t> &claimedGroups = {});

    static HoleFeatureAnalysis build(const std::vector<MeasuredHole> &holes);
    static HoleFeatureAnalysis build(const HoleSource &source, const QList<QByteArray> &meshIds);

    static SmallHoleDiameterRecommendation recommendSmallHoleDiameter(
        const HoleFeatureAnalysis &analysis, int mode = 0);
    static SmallHoleSummary summariseSmallHoles(const HoleFeatureAnalysis &analysis);
    static HoleGroupSummary summariseLargeHoles(const HoleFeatureAnalysis &analysis);

    // The largest flat-end or ball-nose tool whose cutting diameter is at most
    // `maxDiameter` (ties: the smaller id). False when none fits.
    static bool chooseSmallHoleTool(const QList<Tool> &tools, double maxDiameter, Tool &chosen);
};
