#pragma once

// The drill tool entries of a board side: each names one library tool, and the side's holes
// are handed to the entries. Until the user changes an entry, every hole group keeps its
// recommended tool and each distinct tool gets an entry; once the user has added, changed or
// deleted an entry ("drillToolsUserAdjusted"), every hole goes to the entry whose tool
// machines it best, and a hole no entry can machine waits in "drill-unassigned". The entries
// live in the "drillToolEntries" array of the side's drill strategy. Plain values; GUI thread
// (the document has no lock).

#include "PcbToolRules.h"

#include <project/PcbProjectState.h>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct PcbDrillToolEntry
{
    QString entryId;
    QString toolId;
    bool systemRecommended = false;
    bool deletionProtected = false;
    QStringList groupKeys;

    QJsonObject toJson() const;
    // An element without an entryId gives an entry with an empty entryId (skipped by readers).
    static PcbDrillToolEntry fromJson(const QJsonObject &obj);
};

// The group a hole goes to when no entry can machine it, and the prefix of an entry's group.
inline const QString kPcbDrillEntryGroupPrefix = QStringLiteral("drill-entry-");

// A group's summary from its valid features: the shared type (0 when two differ), the sizes
// each once (within 1e-4 mm) ascending, and the references in feature order.
void pcbSummariseDrillGroup(PcbDrillGroup &group);

// The side's entries in stored order; empty without a drill strategy.
QList<PcbDrillToolEntry> pcbDrillToolEntries(const PcbProjectState &state, int side);

// Stores the side's new drill groups and hands their holes to the entries (see the head of
// this file); the other sides' groups are kept. Refused (false) while read-only or without a
// drill strategy. True when the document changed; groups equal to the stored ones but for
// their references' trust state are no change.
bool pcbAssignDrillGroups(PcbProjectState &state, int side, const QList<PcbDrillGroup> &groups,
                          const PcbToolLibrary &library);

// Orders the entries (smallest cutting diameter first, unknown tools last, stable), stores
// them, marks the side as adjusted by the user and hands the side's holes out again.
void pcbStoreDrillToolEntries(PcbProjectState &state, int side, QList<PcbDrillToolEntry> entries,
                              const PcbToolLibrary &library);

// An entry without a tool appended; false while read-only or without a drill strategy.
bool pcbAddDrillToolEntry(PcbProjectState &state, int side, const PcbToolLibrary &library);
// Whether the entry may go; reason (when given) says why not where there is something to say.
bool pcbCanDeleteDrillToolEntry(const PcbProjectState &state, int side, const QString &entryId,
                                QString *reason);
bool pcbDeleteDrillToolEntry(PcbProjectState &state, int side, const QString &entryId,
                             QString *reason, const PcbToolLibrary &library);
bool pcbSetDrillToolEntryTool(PcbProjectState &state, int side, const QString &entryId,
                              const QString &toolId, QString *reason,
                              const PcbToolLibrary &library);
