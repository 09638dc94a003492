#pragma once

// Holes and slots of the drill layers as the strategy pages plan them: the finished size read
// back from a drill object's name, the group a size belongs to (one tool size machines it),
// the collection of features into groups, and the removal of holes whose outline occurs
// again at the same place (two drill files holding the same holes). The scene is asked
// through a resolver, so everything here is plain values; any thread.

#include <project/PcbProjectState.h>

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <utility>

// What a drill object's name says about its hole: featureType 0 none, 1 round, 2 slot.
struct PcbHoleSize
{
    int featureType = 0;
    double sizeMm = -1.0;
};

// "…--hole--0.80mm", "…--slot--1.2 mm" or "…--0.3mm", case-insensitive, sizes in (0, 100].
PcbHoleSize parseHoleSizeFromName(const QString &name);

// One hole group while a side's groups are rebuilt.
struct PcbHoleGroupDraft
{
    // Empty: the size has no group.
    QString groupKey;
    double nominalToolDiameterMm = -1.0;
    bool roundedSmallHoleGroup = false;
    bool slotGroup = false;
    QList<PcbDrillFeature> features;

    // "slot-w", "drill-rounded-d" (round holes up to 0.6 mm, drill rounded to 0.1) or
    // "corn-c" (the corn bit of 0.6, 1.0 or 1.5 mm), sizes with three decimals.
    static PcbHoleGroupDraft forHoleSize(const PcbHoleSize &size);
};

inline const QString kPcbRegistrationPinsGroupKey = QStringLiteral("registration-pins");
inline const QString kPcbUnassignedDrillGroupKey = QStringLiteral("drill-unassigned");

// Adds one feature to the draft of its key (made at the end when new); a dowel-pin hole goes
// to "registration-pins" at its own size. A feature that is not valid is dropped.
void addHoleFeatureToGroups(QList<PcbHoleGroupDraft> &drafts, const PcbHoleSize &size,
                            const PcbGraphicsReference &reference, bool dowelPin = false);

// Rounded small-hole groups first, then by nominal diameter; not stable.
void sortPcbHoleGroupDrafts(QList<PcbHoleGroupDraft> &drafts);

// One line mesh of a hole as the scene holds it: its name (mesh id), whether its geometry
// is drawn as separate segments, and its vertices in world coordinates.
struct PcbHoleMesh
{
    QString name;
    bool lineSegments = false;
    QList<std::array<double, 3>> worldPoints;
};

// Finds the line meshes of a mesh id (the mesh, or every line mesh of its subtree); false
// when the id names no mesh, or a subtree holding anything but line meshes.
using PcbHoleMeshResolver = std::function<bool(const QString &meshId, QList<PcbHoleMesh> &)>;

struct PcbHoleSignature
{
    int featureType = 0;
    double featureSizeMm = 0.0;
    QList<std::array<double, 3>> points;
    std::array<double, 3> boxMin{};
    std::array<double, 3> boxMax{};

    // False for a mesh that is not separate segments, has fewer than six or an odd number
    // of vertices, or a coordinate that is not finite.
    static bool fromMesh(const PcbHoleMesh &mesh, const PcbDrillFeature &feature,
                         PcbHoleSignature &signature);
    // Same type and size, same corner box and every segment matched once by one of the
    // other's, in either direction, within 1e-5 mm.
    static bool matches(const PcbHoleSignature &a, const PcbHoleSignature &b);
};

// Drops every hole mesh whose outline an earlier one (in draft and feature order) already
// has; a feature left without meshes goes, then an emptied draft. Features that cannot be
// resolved to line meshes are kept and never compared. Returns the meshes dropped of round
// holes and of slots.
std::pair<int, int> removeDuplicateHoles(QList<PcbHoleGroupDraft> &drafts,
                                         const PcbHoleMeshResolver &resolve);
