#include "PcbDrillToolEntries.h"

#include "PcbDrillOrderings.h"
#include "PcbHoleGroups.h"
#include "PcbProcessParameters.h"
#include "PcbStrategySync.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSameDiameter = 1e-4;
constexpr double kSmallDrillMm = 0.6;

const QString kEntriesKey = QStringLiteral("drillToolEntries");
const QString kAdjustedKey = QStringLiteral("drillToolsUserAdjusted");

QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

PcbSide sideOf(int side)
{
    return side == 2 ? PcbSide::Bottom : PcbSide::Top;
}

PcbLayerStrategy *writableDrill(PcbProjectState &state, int side)
{
    if (state.preservedNewerSchema || (side != 1 && side != 2))
        return nullptr;
    return pcbFindLayerStrategy(state, side, PcbLayerType::Drill);
}

// A hole as it is remembered across a rebuild: its reference, trusted or not.
QString holeKey(const PcbDrillFeature &feature)
{
    PcbGraphicsReference reference = feature.objectReference;
    reference.referenceState = PcbReferenceState::Valid;
    return QString::fromUtf8(QJsonDocument(reference.toJson()).toJson(QJsonDocument::Compact));
}

QJsonArray entriesJson(const QList<PcbDrillToolEntry> &entries)
{
    QJsonArray array;
    for (const PcbDrillToolEntry &e : entries)
        array.append(e.toJson());
    return array;
}

// A group of the side with that key as stored, so its ids and switch survive a rebuild.
PcbDrillGroup groupFor(const PcbProjectState &state, int side, const QString &key, bool enabled)
{
    for (const PcbDrillGroup &g : state.drillGroups)
        if (g.executionSide == sideOf(side) && g.groupKey == key)
            return g;
    PcbDrillGroup group;
    group.groupId = freshId();
    group.taskId = freshId();
    group.groupKey = key;
    group.executionSide = sideOf(side);
    group.machiningEnabled = enabled;
    return group;
}

void fillGroup(PcbDrillGroup &group, QList<PcbDrillFeature> features, double nominal,
               const QString &toolId)
{
    sortPcbDrillFeaturesByReference(features);
    group.features = features;
    group.nominalToolDiameterMm = nominal;
    group.roundedSmallHoleGroup = false;
    group.toolId = toolId;
    pcbSummariseDrillGroup(group);
}

QList<PcbDrillGroup> assignByScore(const PcbProjectState &state, int side,
                                   const QList<PcbDrillGroup> &groups,
                                   QList<PcbDrillToolEntry> &entries, bool enabled,
                                   const PcbToolLibrary &library)
{
    // Each hole remembers the entry it was with, so a tie keeps it there.
    QHash<QString, QString> heldBy;
    for (const PcbDrillToolEntry &e : entries)
        for (const PcbDrillGroup &g : state.drillGroups)
            if (g.executionSide == sideOf(side) && e.groupKeys.contains(g.groupKey))
                for (const PcbDrillFeature &f : g.features)
                    heldBy.insert(holeKey(f), e.entryId);
    QList<PcbToolCandidate> tools;
    for (PcbDrillToolEntry &e : entries) {
        e.groupKeys.clear();
        tools << PcbToolCandidate::fromToolId(library, e.toolId);
    }
    QList<PcbDrillGroup> result;
    QList<QList<PcbDrillFeature>> taken;
    for (int i = 0; i < entries.size(); ++i)
        taken << QList<PcbDrillFeature>();
    QList<PcbDrillFeature> unassigned;
    for (const PcbDrillGroup &g : groups) {
        if (g.groupKey == kPcbRegistrationPinsGroupKey) {
            result << g;
            continue;
        }
        for (const PcbDrillFeature &f : g.features) {
            int best = -1;
            int bestScore = 0;
            const QString held = heldBy.value(holeKey(f));
            for (int i = 0; i < entries.size(); ++i) {
                const int score = static_cast<int>(tools[i].match(f));
                if (score == 0)
                    continue;
                if (best < 0 || score > bestScore) {
                    best = i;
                    bestScore = score;
                    continue;
                }
                if (score < bestScore)
                    continue;
                const double mine = tools[i].cuttingDiameter;
                const double theirs = tools[best].cuttingDiameter;
                if (std::fabs(mine - theirs) <= kSameDiameter) {
                    if (!held.isEmpty() && entries[i].entryId == held &&
                        entries[best].entryId != held)
                        best = i;
                } else if (score == static_cast<int>(PcbHoleToolMatch::Mill) && mine > theirs) {
                    // The widest mill that fits takes the hole: fewer passes.
                    best = i;
                }
            }
            if (best < 0)
                unassigned << f;
            else
                taken[best] << f;
        }
    }
    for (int i = 0; i < entries.size(); ++i) {
        if (taken[i].isEmpty())
            continue;
        const QString key = kPcbDrillEntryGroupPrefix + entries[i].entryId;
        PcbDrillGroup group = groupFor(state, side, key, enabled);
        fillGroup(group, taken[i], tools[i].cuttingDiameter, entries[i].toolId);
        entries[i].groupKeys << key;
        result << group;
    }
    if (!unassigned.isEmpty()) {
        PcbDrillGroup group = groupFor(state, side, kPcbUnassignedDrillGroupKey, enabled);
        fillGroup(group, unassigned, unassigned.first().featureSizeMm, QString());
        result << group;
    }
    return result;
}

QList<PcbDrillGroup> assignByGroupTool(const PcbProjectState &state, int side,
                                       const QList<PcbDrillGroup> &groups,
                                       QList<PcbDrillToolEntry> &entries, bool enabled,
                                       const PcbToolLibrary &library)
{
    QList<PcbDrillGroup> result;
    QList<PcbDrillFeature> unassigned;
    for (const PcbDrillGroup &g : groups) {
        if (g.groupKey == kPcbRegistrationPinsGroupKey) {
            result << g;
            continue;
        }
        const PcbToolCandidate tool = PcbToolCandidate::fromToolId(library, g.toolId);
        if (!tool.valid) {
            unassigned << g.features;
            continue;
        }
        result << g;
        auto entry = std::find_if(entries.begin(), entries.end(), [&](const PcbDrillToolEntry &e) {
            return e.toolId == g.toolId &&
                   (!e.toolId.isEmpty() || e.groupKeys.contains(g.groupKey));
        });
        if (entry == entries.end()) {
            PcbDrillToolEntry made;
            made.entryId = freshId();
            made.toolId = g.toolId;
            // The tool the synchronisation recommends for the group: a slot's by its width.
            const QString recommended =
                g.featureType == PcbDrillFeatureType::Slot
                    ? recommendedCornToolIdForWidth(library, g.nominalToolDiameterMm)
                    : recommendedPcbToolId(library,
                                           g.roundedSmallHoleGroup ? PcbToolKind::HoleDrill
                                                                   : PcbToolKind::HoleCorn,
                                           g.nominalToolDiameterMm);
            made.systemRecommended = g.toolId == recommended;
            made.deletionProtected = made.systemRecommended && tool.isDrill &&
                                     tool.cuttingDiameter <= kSmallDrillMm + 1e-9;
            entries << made;
            entry = entries.end() - 1;
        }
        if (!entry->groupKeys.contains(g.groupKey))
            entry->groupKeys << g.groupKey;
    }
    if (!unassigned.isEmpty()) {
        PcbDrillGroup group = groupFor(state, side, kPcbUnassignedDrillGroupKey, enabled);
        fillGroup(group, unassigned, unassigned.first().featureSizeMm, QString());
        result << group;
    }
    return result;
}

} // namespace

QJsonObject PcbDrillToolEntry::toJson() const
{
    return QJsonObject{{QStringLiteral("entryId"), entryId},
                       {QStringLiteral("toolId"), toolId},
                       {QStringLiteral("systemRecommended"), systemRecommended},
                       {QStringLiteral("deletionProtected"), deletionProtected},
                       {QStringLiteral("groupKeys"), stringListToJsonArray(groupKeys)}};
}

PcbDrillToolEntry PcbDrillToolEntry::fromJson(const QJsonObject &obj)
{
    PcbDrillToolEntry entry;
    entry.entryId = obj.value(QStringLiteral("entryId")).toString();
    if (entry.entryId.isEmpty())
        return entry;
    entry.toolId = obj.value(QStringLiteral("toolId")).toString();
    entry.systemRecommended = obj.value(QStringLiteral("systemRecommended")).toBool(false);
    entry.deletionProtected = obj.value(QStringLiteral("deletionProtected")).toBool(false);
    entry.groupKeys = jsonArrayToStringList(obj.value(QStringLiteral("groupKeys")));
    return entry;
}

void pcbSummariseDrillGroup(PcbDrillGroup &group)
{
    bool first = true;
    QList<double> diameters;
    group.holeReferences.clear();
    for (const PcbDrillFeature &f : group.features) {
        if (!f.isValid())
            continue;
        if (first)
            group.featureType = f.featureType;
        else if (group.featureType != f.featureType)
            group.featureType = PcbDrillFeatureType::Unknown;
        first = false;
        if (std::none_of(diameters.begin(), diameters.end(),
                         [&](double d) { return std::fabs(d - f.featureSizeMm) <= kSameDiameter; }))
            diameters << f.featureSizeMm;
        group.holeReferences << f.objectReference;
    }
    std::sort(diameters.begin(), diameters.end());
    group.holeDiametersMm = diameters;
}

QList<PcbDrillToolEntry> pcbDrillToolEntries(const PcbProjectState &state, int side)
{
    QList<PcbDrillToolEntry> entries;
    const PcbLayerStrategy *drill = pcbFindLayerStrategy(state, side, PcbLayerType::Drill);
    if (!drill)
        return entries;
    for (const QJsonValue &value : drill->parameters.value(kEntriesKey).toArray()) {
        const PcbDrillToolEntry entry = PcbDrillToolEntry::fromJson(value.toObject());
        if (!entry.entryId.isEmpty())
            entries << entry;
    }
    return entries;
}

bool pcbAssignDrillGroups(PcbProjectState &state, int side, const QList<PcbDrillGroup> &groups,
                          const PcbToolLibrary &library)
{
    PcbLayerStrategy *drill = writableDrill(state, side);
    if (!drill)
        return false;
    QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(state, side);
    const bool adjusted = drill->parameters.value(kAdjustedKey).toBool(false);
    const QList<PcbDrillGroup> assigned =
        adjusted
            ? assignByScore(state, side, groups, entries, drill->machiningEnabled, library)
            : assignByGroupTool(state, side, groups, entries, drill->machiningEnabled, library);
    bool changed = false;
    const QJsonArray stored = entriesJson(entries);
    if (!entries.isEmpty() || drill->parameters.contains(kEntriesKey)) {
        if (drill->parameters.value(kEntriesKey).toArray() != stored) {
            drill->parameters.insert(kEntriesKey, stored);
            changed = true;
        }
    }
    changed |= pcbStoreSideDrillGroups(state, side, assigned);
    return changed;
}

void pcbStoreDrillToolEntries(PcbProjectState &state, int side, QList<PcbDrillToolEntry> entries,
                              const PcbToolLibrary &library)
{
    PcbLayerStrategy *drill = writableDrill(state, side);
    if (!drill)
        return;
    std::vector<std::pair<PcbDrillToolKey, PcbDrillToolEntry>> keyed;
    for (const PcbDrillToolEntry &e : entries)
        keyed.emplace_back(PcbDrillToolKey::of(PcbToolCandidate::fromToolId(library, e.toolId)), e);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    entries.clear();
    for (const auto &k : keyed)
        entries << k.second;
    drill->parameters.insert(kEntriesKey, entriesJson(entries));
    drill->parameters.insert(kAdjustedKey, true);
    QList<PcbDrillGroup> current;
    for (const PcbDrillGroup &g : state.drillGroups)
        if (g.executionSide == sideOf(side))
            current << g;
    pcbAssignDrillGroups(state, side, current, library);
}

bool pcbAddDrillToolEntry(PcbProjectState &state, int side, const PcbToolLibrary &library)
{
    if (!writableDrill(state, side))
        return false;
    QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(state, side);
    PcbDrillToolEntry entry;
    entry.entryId = freshId();
    entries << entry;
    pcbStoreDrillToolEntries(state, side, entries, library);
    return true;
}

bool pcbCanDeleteDrillToolEntry(const PcbProjectState &state, int side, const QString &entryId,
                                QString *reason)
{
    const QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(state, side);
    if (entries.isEmpty())
        return false;
    bool found = false;
    int othersWithTool = 0;
    for (const PcbDrillToolEntry &e : entries) {
        if (e.entryId == entryId && !found) {
            found = true;
            if (e.deletionProtected) {
                if (reason)
                    *reason = QCoreApplication::translate(
                        "PcbDrillToolEntries", "This system-recommended drill entry is protected "
                                               "from deletion, including after a tool change.");
                return false;
            }
            continue;
        }
        if (!e.toolId.isEmpty())
            ++othersWithTool;
    }
    if (!found || state.preservedNewerSchema)
        return false;
    if (othersWithTool == 0)
        for (const PcbDrillGroup &g : state.drillGroups)
            if (g.executionSide == sideOf(side) && g.groupKey != kPcbRegistrationPinsGroupKey &&
                !g.features.isEmpty()) {
                if (reason)
                    *reason = QCoreApplication::translate(
                        "PcbDrillToolEntries",
                        "Keep at least one tool while ordinary holes are present.");
                return false;
            }
    return true;
}

bool pcbDeleteDrillToolEntry(PcbProjectState &state, int side, const QString &entryId,
                             QString *reason, const PcbToolLibrary &library)
{
    if (!pcbCanDeleteDrillToolEntry(state, side, entryId, reason))
        return false;
    QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(state, side);
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].entryId == entryId) {
            entries.removeAt(i);
            break;
        }
    pcbStoreDrillToolEntries(state, side, entries, library);
    return true;
}

bool pcbSetDrillToolEntryTool(PcbProjectState &state, int side, const QString &entryId,
                              const QString &toolId, QString *reason, const PcbToolLibrary &library)
{
    if (!writableDrill(state, side))
        return false;
    if (!PcbToolCandidate::fromToolId(library, toolId).valid) {
        if (reason)
            *reason = QCoreApplication::translate("PcbDrillToolEntries",
                                                  "Select a tool with a valid cutting diameter.");
        return false;
    }
    QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(state, side);
    int index = -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].entryId == entryId)
            index = i;
    if (index < 0 || entries[index].toolId == toolId)
        return false;
    for (int i = 0; i < entries.size(); ++i)
        if (i != index && entries[i].toolId == toolId) {
            if (reason)
                *reason = QCoreApplication::translate("PcbDrillToolEntries",
                                                      "This tool is already in the list.");
            return false;
        }
    entries[index].toolId = toolId;
    pcbStoreDrillToolEntries(state, side, entries, library);
    return true;
}
