#pragma once

// How far the top of each feature (or of each whole model) lies below the stock top, and the
// features grouped by top height, for the top-clearance contour pockets. The tops are measured
// by the caller (scene meshes in work coordinates); this is the arithmetic and the grouping.

#include <QList>
#include <QString>

#include <vector>

struct TopClearanceFeature
{
    QString objectName;
    QString meshName;    // empty for a whole-model record
    QList<int> faceIds;  // empty for a whole-model record
    double topZ = 0.0;
    double clearance = 0.0; // stock top - topZ - 0.1
    int expectedContours = 1;
};

// One measured top: a feature of a model, or the whole model.
struct MeasuredTop
{
    QString objectName;
    QString meshName;
    QList<int> faceIds;
    double topZ = 0.0;
    bool measured = true; // false: the measurement failed
};

struct TopClearanceGroup
{
    bool valid = false;
    double stockTop = 0.0;
    double maxClearance = 0.0;
    double minClearance = 0.0;
    std::vector<TopClearanceFeature> features;
};

struct TopClearanceAnalysis
{
    bool valid = false;
    double stockTop = 0.0;
    double maxClearance = 0.0;
    double minClearance = 0.0; // set only when every model was measured with room above it
    std::vector<TopClearanceFeature> features;

    static constexpr double kLift = 0.1;       // the rings lie this far above the top
    static constexpr double kMinimum = 0.001;  // less room than this is none
    static constexpr double kSameTop = 0.001;  // tops this close share one group

    // `models` holds the measured tops of each selected model; `stockValid` false: the stock
    // bounds are unknown and nothing is measured.
    static TopClearanceAnalysis fromMeasures(bool stockValid, double stockTop,
                                             const std::vector<std::vector<MeasuredTop>> &models);
    static std::vector<TopClearanceGroup> groups(const TopClearanceAnalysis &analysis);
};
