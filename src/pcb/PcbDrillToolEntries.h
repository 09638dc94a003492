#pragma once

// The drill tools offered for a board side's ordinary holes, kept in its Drill strategy as
// "drillToolEntries", and the side's drill groups kept in step with them. Until the user edits
// the list (automatic mode) the planned groups stay as planned wherever their tool can machine
// all their holes and the entries follow their tools; after an edit (user-adjusted mode) every
// hole goes to the best entry, one group per entry. Holes no tool can machine are gathered in
// "drill-unassigned"; the dowel-pin group is passed through. Every edit refuses a read-only
// document. Plain values; GUI thread (the document has no lock).

#include "PcbToolRules.h"

#include <project/PcbProjectState.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct PcbDrillToolEntry
{
    QString entryId;
    QString toolId;
    bool systemRecommended = false;
    bool deletionProtected = false;
    QStringList groupKeys;

    QJsonObject toJson() const;
    static PcbDrillToolEntry fromJson(const QJsonObject &obj);
};

inline const QString kPcbDrillEntryGroupPrefix = QStringLiteral("drill-entry-");

// A group's summary from its valid features: the shared type (0 when two differ), the sizes
// each once (within 1e-4 mm) ascending, and the references in feature order.
void pcbSummariseDrillGroup(PcbDrillGroup &group);

bool isRegistrationPinGroup(const PcbDrillGroup &group);
bool isUnassignedDrillGroup(const PcbDrillGroup &group);

// The side's stored entries (those without an id are skipped); empty without a Drill strategy.
QList<PcbDrillToolEntry> pcbDrillToolEntries(const PcbProjectState &state, int side);
QJsonArray drillToolEntriesToJson(const QList<PcbDrillToolEntry> &entries);
bool pcbIsDrillToolsUserAdjusted(const PcbProjectState &state, int side);
// Side 0: every group; else the side's ordinary groups. Ordered by side, then key.
QJsonArray drillGroupsToJson(const QList<PcbDrillGroup> &groups, int side);
// What identifies a hole across re-planning: its graphics id and mesh names. The trust state
// of a reference is left out, so a reopened board plans its holes as they were.
QString pcbDrillFeatureKey(const PcbDrillFeature &feature);

// The side's operations whose holes are among the groups' are to be generated again.
using PcbDrillInvalidation = std::function<void(int side, const QList<PcbDrillGroup> &groups)>;

struct PcbDrillEntryEditor
{
    PcbProjectState &state;
    const PcbToolLibrary &library;
    PcbDrillInvalidation invalidate;

    // Sorted by tool, stored, the side made user-adjusted and its groups reconciled.
    bool storeDrillToolEntries(int side, const QList<PcbDrillToolEntry> &entries);
    // An entry without a tool at the end.
    bool addDrillToolEntry(int side);
    bool canDeleteDrillToolEntry(int side, const QString &entryId, QString *error) const;
    bool deleteDrillToolEntry(int side, const QString &entryId, QString *error);
    bool replaceDrillEntryTool(int side, const QString &entryId, const QString &toolId,
                               QString *error);
    // Back to automatic mode: the entries forgotten, the side's ordinary groups removed (the
    // page plans them again), their operations invalidated.
    bool resetDrillTools(int side);
    // The planned groups of the side (others are ignored) against the entries; true when the
    // groups or the entries changed.
    bool reconcileDrillGroups(int side, const QList<PcbDrillGroup> &planned);
};
