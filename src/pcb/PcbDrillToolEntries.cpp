/*
 * Keeps two parts of the project state in step: a side's tool list, held as JSON in the parameters
 * of its Drill strategy, and state.drillGroups. Adding, deleting or replacing a tool reads the
 * list, changes a copy and passes it to storeDrillToolEntries, which writes it, sets the
 * user-adjusted flag and calls reconcileDrillGroups with the current groups as the plan. A fresh
 * plan can be given to reconcileDrillGroups directly, and the flag then decides how its holes are
 * shared out. An entry is tied to its groups by the keys in groupKeys, and a hole to its former
 * entry through pcbDrillFeatureKey. resetDrillTools removes list and flag together, so the next
 * reconcile runs in automatic mode.
 */
#include "PcbDrillToolEntries.h"

#include "PcbDrillOrderings.h"
#include "PcbHoleGroups.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Must equal the context literal in each QT_TRANSLATE_NOOP below: the literals are what gets
// extracted for translation, this value is what the lookup uses at run time.
const char *const kEntriesContext = "PcbDrillToolEntries";
const char *const kProtected = QT_TRANSLATE_NOOP(
    "PcbDrillToolEntries",
    "This system-recommended drill entry is protected from deletion, including after a tool "
    "change.");
const char *const kKeepOne = QT_TRANSLATE_NOOP(
    "PcbDrillToolEntries", "Keep at least one tool while ordinary holes are present.");
const char *const kBadTool =
    QT_TRANSLATE_NOOP("PcbDrillToolEntries", "Select a tool with a valid cutting diameter.");
const char *const kDuplicate =
    QT_TRANSLATE_NOOP("PcbDrillToolEntries", "This tool is already in the list.");

// Both keys live in the strategy's parameters, so a list stored under a renamed key would no
// longer be found and the side would read as automatic.
const QString kEntriesKey = QStringLiteral("drillToolEntries");
const QString kAdjustedKey = QStringLiteral("drillToolsUserAdjusted");
constexpr double kSameDiameterMm = 0.0001;
constexpr double kSmallDrillMm = 0.6;

// Translates when called, not when the constants are initialised, so the text follows the
// translators installed at that moment.
QString entriesText(const char *source)
{
    return QCoreApplication::translate(kEntriesContext, source);
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The pointer leads into state.layerStrategies and holds only while that list is not restructured.
// If several Drill strategies exist for the side, the first one is used.
PcbLayerStrategy *drillStrategy(PcbProjectState &state, int side)
{
    for (PcbLayerStrategy &s : state.layerStrategies)
        if (int(s.executionSide) == side && s.layerType == PcbLayerType::Drill)
            return &s;
    return nullptr;
}

const PcbLayerStrategy *drillStrategy(const PcbProjectState &state, int side)
{
    for (const PcbLayerStrategy &s : state.layerStrategies)
        if (int(s.executionSide) == side && s.layerType == PcbLayerType::Drill)
            return &s;
    return nullptr;
}

// The unassigned group counts as ordinary here, so its holes take part in the delete check, in the
// side's JSON and in the reset.
bool ordinaryOfSide(const PcbDrillGroup &group, int side)
{
    return int(group.executionSide) == side && !isRegistrationPinGroup(group);
}

// The groups' JSON with the references' trust state and reason left out: a board read back
// from its file (every reference untrusted) is the same board.
QJsonArray comparableGroupsJson(QList<PcbDrillGroup> groups, int side)
{
    const auto plain = [](PcbGraphicsReference &r) {
        // Any value would do as long as every reference gets the same one; the groups are a
        // by-value copy, so the caller's references keep their state.
        r.referenceState = PcbReferenceState::Missing;
        r.reason.clear();
    };
    for (PcbDrillGroup &g : groups) {
        for (PcbDrillFeature &f : g.features)
            plain(f.objectReference);
        for (PcbGraphicsReference &r : g.holeReferences)
            plain(r);
    }
    return drillGroupsToJson(groups, side);
}

// One stored entry during a user-adjusted reconcile: its tool is resolved from the library once,
// and holes collects the features it wins before they become a group.
struct WorkingEntry
{
    PcbDrillToolEntry entry;
    PcbToolCandidate candidate;
    QList<PcbDrillFeature> holes;
};

} // namespace

QJsonObject PcbDrillToolEntry::toJson() const
{
    return {{"entryId", entryId},
            {"toolId", toolId},
            {"systemRecommended", systemRecommended},
            {"deletionProtected", deletionProtected},
            {"groupKeys", stringListToJsonArray(groupKeys)}};
}

// Absent fields turn into empty strings, false and an empty key list; an empty entryId makes
// pcbDrillToolEntries drop the entry.
PcbDrillToolEntry PcbDrillToolEntry::fromJson(const QJsonObject &obj)
{
    PcbDrillToolEntry entry;
    entry.entryId = obj.value("entryId").toString();
    entry.toolId = obj.value("toolId").toString();
    entry.systemRecommended = obj.value("systemRecommended").toBool();
    entry.deletionProtected = obj.value("deletionProtected").toBool();
    entry.groupKeys = jsonArrayToStringList(obj.value("groupKeys"));
    return entry;
}

void pcbSummariseDrillGroup(PcbDrillGroup &group)
{
    bool first = true;
    QList<double> diameters;
    // The references are rebuilt from the features on each call, so calling it twice does not
    // double them.
    group.holeReferences.clear();
    for (const PcbDrillFeature &f : group.features) {
        if (!f.isValid())
            continue;
        // Once two types differ the result stays Unknown, since a later feature either differs
        // from Unknown or is Unknown itself. With no valid feature the former type is left as it
        // was.
        if (first)
            group.featureType = f.featureType;
        else if (group.featureType != f.featureType)
            group.featureType = PcbDrillFeatureType::Unknown;
        first = false;
        // Compared with the sizes already taken: after 0.8, a hole of 0.80005 adds nothing, while
        // 0.801 is a new size.
        if (std::none_of(diameters.begin(), diameters.end(), [&](double d) {
                return std::fabs(d - f.featureSizeMm) <= kSameDiameterMm;
            }))
            diameters << f.featureSizeMm;
        group.holeReferences << f.objectReference;
    }
    std::sort(diameters.begin(), diameters.end());
    group.holeDiametersMm = diameters;
}

bool isRegistrationPinGroup(const PcbDrillGroup &group)
{
    return group.groupKey == kPcbRegistrationPinsGroupKey;
}

bool isUnassignedDrillGroup(const PcbDrillGroup &group)
{
    return group.groupKey == kPcbUnassignedDrillGroupKey;
}

QList<PcbDrillToolEntry> pcbDrillToolEntries(const PcbProjectState &state, int side)
{
    QList<PcbDrillToolEntry> entries;
    const PcbLayerStrategy *drill = drillStrategy(state, side);
    if (!drill)
        return entries;
    for (const QJsonValue &value : drill->parameters.value(kEntriesKey).toArray()) {
        PcbDrillToolEntry entry = PcbDrillToolEntry::fromJson(value.toObject());
        if (!entry.entryId.isEmpty())
            entries << entry;
    }
    return entries;
}

QJsonArray drillToolEntriesToJson(const QList<PcbDrillToolEntry> &entries)
{
    QJsonArray array;
    for (const PcbDrillToolEntry &entry : entries)
        array.append(entry.toJson());
    return array;
}

bool pcbIsDrillToolsUserAdjusted(const PcbProjectState &state, int side)
{
    const PcbLayerStrategy *drill = drillStrategy(state, side);
    // A missing strategy or a missing flag both mean automatic mode.
    return drill && drill->parameters.value(kAdjustedKey).toBool(false);
}

QJsonArray drillGroupsToJson(const QList<PcbDrillGroup> &groups, int side)
{
    QList<PcbDrillGroup> list;
    for (const PcbDrillGroup &g : groups)
        if (side == 0 || ordinaryOfSide(g, side))
            list << g;
    // Makes the array independent of the order of the input, which lets two group lists be
    // compared as JSON; groups with equal side and key keep their input order.
    std::stable_sort(list.begin(), list.end(), [](const PcbDrillGroup &a, const PcbDrillGroup &b) {
        if (a.executionSide != b.executionSide)
            return int(a.executionSide) < int(b.executionSide);
        return a.groupKey < b.groupKey;
    });
    QJsonArray array;
    for (const PcbDrillGroup &g : list)
        array.append(g.toJson());
    return array;
}

QString pcbDrillFeatureKey(const PcbDrillFeature &feature)
{
    const QJsonObject key{{"graphicsId", feature.objectReference.graphicsId},
                          {"meshUuids", stringListToJsonArray(feature.objectReference.meshUuids)}};
    // JSON text keeps the two parts delimited, so different pairs of graphics id and mesh names
    // cannot run together into one key.
    return QString::fromUtf8(QJsonDocument(key).toJson(QJsonDocument::Compact));
}

bool PcbDrillEntryEditor::storeDrillToolEntries(int side, const QList<PcbDrillToolEntry> &entries)
{
    PcbLayerStrategy *drill = drillStrategy(state, side);
    if (!drill || state.preservedNewerSchema)
        return false;
    // The present groups act as the plan, so an edit shares out the holes already known, including
    // those that were unassigned, without planning the board again.
    const QList<PcbDrillGroup> groups = state.drillGroups;
    QStringList ids;
    for (const PcbDrillToolEntry &entry : entries)
        ids << entry.toolId;
    QStringList sortedIds = ids;
    sortDrillToolIds(library, sortedIds);
    // A stable order of the entries by their tools, each tool looked up once.
    QList<PcbDrillToolEntry> sorted;
    // Marks entries already placed. Two entries may have the same tool id, for example two added
    // without a tool; each occurrence of the id in sortedIds then takes a different entry. An
    // entry reaches the sorted list only through its id, so sortedIds must keep every id as often
    // as it came in.
    std::vector<bool> used(std::size_t(entries.size()), false);
    for (const QString &id : sortedIds)
        for (int i = 0; i < entries.size(); ++i)
            if (!used[std::size_t(i)] && entries[i].toolId == id) {
                used[std::size_t(i)] = true;
                sorted << entries[i];
                break;
            }
    // List and flag must be written before the reconcile, which reads both back from the strategy.
    // The stored entries still carry their old groupKeys, and from those it learns which entry
    // each hole had.
    drill->parameters.insert(kEntriesKey, drillToolEntriesToJson(sorted));
    drill->parameters.insert(kAdjustedKey, true);
    reconcileDrillGroups(side, groups);
    return true;
}

bool PcbDrillEntryEditor::addDrillToolEntry(int side)
{
    if (!drillStrategy(state, side) || state.preservedNewerSchema)
        return false;
    QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(state, side);
    PcbDrillToolEntry entry;
    // The id is needed at once, because an entry without one is skipped when the list is read
    // back.
    entry.entryId = newId();
    entries << entry;
    return storeDrillToolEntries(side, entries);
}

// An error text is set for a protected entry and for the last usable tool. An empty list, an
// unknown id and a read-only document give false and leave error untouched.
bool PcbDrillEntryEditor::canDeleteDrillToolEntry(int side, const QString &entryId,
                                                  QString *error) const
{
    const QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(state, side);
    if (entries.isEmpty())
        return false;
    bool found = false;
    int others = 0;
    for (const PcbDrillToolEntry &entry : entries) {
        if (entry.entryId == entryId) {
            if (entry.deletionProtected) {
                setError(error, entriesText(kProtected));
                return false;
            }
            found = true;
        } else if (!entry.toolId.isEmpty()) {
            // Counts the remaining entries that have a tool; one without a tool cannot stand in
            // for the entry being deleted.
            ++others;
        }
    }
    if (!found || state.preservedNewerSchema)
        return false;
    // With holes present, deleting one of two entries that both have tools leaves others at 1 and
    // is allowed; if the other entry has no tool, others is 0 and the deletion is refused. Without
    // holes even the last entry may go.
    const bool holes = std::any_of(state.drillGroups.begin(), state.drillGroups.end(),
                                   [side](const PcbDrillGroup &g) {
                                       return ordinaryOfSide(g, side) && !g.features.isEmpty();
                                   });
    if (holes && others == 0) {
        setError(error, entriesText(kKeepOne));
        return false;
    }
    return true;
}

bool PcbDrillEntryEditor::deleteDrillToolEntry(int side, const QString &entryId, QString *error)
{
    if (!canDeleteDrillToolEntry(side, entryId, error))
        return false;
    QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(state, side);
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].entryId == entryId) {
            entries.removeAt(i);
            break;
        }
    // The entry's groupKeys go with it, so its holes have no former entry any more and are matched
    // afresh against the remaining tools, or end up unassigned.
    return storeDrillToolEntries(side, entries);
}

// Only toolId changes. The entry keeps its id, so in user-adjusted mode its group keeps its key
// and with it groupId and taskId; the protection flag survives the change as well.
bool PcbDrillEntryEditor::replaceDrillEntryTool(int side, const QString &entryId,
                                                const QString &toolId, QString *error)
{
    if (!drillStrategy(state, side) || state.preservedNewerSchema)
        return false;
    if (!PcbToolCandidate::fromToolId(library, toolId).valid) {
        setError(error, entriesText(kBadTool));
        return false;
    }
    QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(state, side);
    int index = -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].entryId == entryId)
            index = i;
    // An unknown entry or the tool it already has is refused without an error text, and choosing
    // the same tool does not switch the side to user-adjusted.
    if (index < 0 || entries[index].toolId == toolId)
        return false;
    for (int i = 0; i < entries.size(); ++i)
        if (i != index && entries[i].toolId == toolId) {
            setError(error, entriesText(kDuplicate));
            return false;
        }
    entries[index].toolId = toolId;
    return storeDrillToolEntries(side, entries);
}

bool PcbDrillEntryEditor::resetDrillTools(int side)
{
    PcbLayerStrategy *drill = drillStrategy(state, side);
    if (!drill || state.preservedNewerSchema)
        return false;
    // Called while the groups are still in the state, since the callback is given the groups whose
    // operations are affected. It must not restructure layerStrategies, because drill is used
    // again below.
    if (invalidate)
        invalidate(side, state.drillGroups);
    drill->parameters.remove(kEntriesKey);
    drill->parameters.remove(kAdjustedKey);
    QList<PcbDrillGroup> kept;
    // Groups of other sides and this side's registration pins stay.
    for (const PcbDrillGroup &g : state.drillGroups)
        if (!ordinaryOfSide(g, side))
            kept << g;
    state.drillGroups = kept;
    return true;
}

// Rebuilds the side's groups from planned alone: an old group of this side that planned does not
// produce again disappears, while other sides' groups are carried over. planned may be a new plan
// or the current groups.
bool PcbDrillEntryEditor::reconcileDrillGroups(int side, const QList<PcbDrillGroup> &planned)
{
    PcbLayerStrategy *drill = drillStrategy(state, side);
    if (!drill || state.preservedNewerSchema)
        return false;
    const QList<PcbDrillToolEntry> stored = pcbDrillToolEntries(state, side);
    const QList<PcbDrillGroup> old = state.drillGroups;
    QList<PcbDrillGroup> result;
    for (const PcbDrillGroup &g : old)
        if (int(g.executionSide) != side)
            result << g;

    // Builds a group under a given key. If the side already had a group with that key, it is the
    // starting point, so groupId, taskId and any field not set here carry over; otherwise new ids
    // are made. The features come by value because they are sorted here.
    const auto makeGroup = [&](const QString &key, const QString &toolId, double nominal,
                               bool rounded, QList<PcbDrillFeature> features) {
        PcbDrillGroup group;
        for (const PcbDrillGroup &g : old)
            if (int(g.executionSide) == side && g.groupKey == key) {
                group = g;
                break;
            }
        if (group.groupId.isEmpty()) {
            group.groupId = newId();
            group.taskId = newId();
        }
        group.groupKey = key;
        group.executionSide = PcbSide(side);
        group.machiningEnabled = drill->machiningEnabled;
        group.toolId = toolId;
        group.nominalToolDiameterMm = nominal;
        group.roundedSmallHoleGroup = rounded;
        sortPcbDrillFeaturesByReference(features);
        group.features = features;
        group.holeDiametersMm.clear();
        group.holeReferences.clear();
        for (const PcbDrillFeature &f : features) {
            if (!group.holeDiametersMm.contains(f.featureSizeMm))
                group.holeDiametersMm << f.featureSizeMm;
            group.holeReferences << f.objectReference;
        }
        group.featureType =
            features.isEmpty() ? PcbDrillFeatureType::Unknown : features.first().featureType;
        // The first feature's type stands only if all the others share it.
        for (const PcbDrillFeature &f : features)
            if (f.featureType != group.featureType)
                group.featureType = PcbDrillFeatureType::Unknown;
        return group;
    };

    QList<PcbDrillToolEntry> entries;
    QList<PcbDrillFeature> unassigned;
    if (pcbIsDrillToolsUserAdjusted(state, side)) {
        QList<WorkingEntry> working;
        for (const PcbDrillToolEntry &entry : stored) {
            WorkingEntry w{entry, PcbToolCandidate::fromToolId(library, entry.toolId), {}};
            // Filled again below from the groups actually made; the old keys are still needed and
            // are read from stored.
            w.entry.groupKeys.clear();
            working << w;
        }
        // Maps each hole to the entry that had it, by way of the old groups named in the entry's
        // groupKeys. It only settles ties between tools of equal diameter.
        QHash<QString, QString> previous;
        for (const PcbDrillToolEntry &entry : stored)
            for (const PcbDrillGroup &g : old)
                if (int(g.executionSide) == side && entry.groupKeys.contains(g.groupKey))
                    for (const PcbDrillFeature &f : g.features)
                        previous.insert(pcbDrillFeatureKey(f), entry.entryId);
        for (const PcbDrillGroup &p : planned) {
            if (int(p.executionSide) != side)
                continue;
            if (isRegistrationPinGroup(p)) {
                result << p;
                continue;
            }
            // Only the holes of a planned group count here; its tool and the way it grouped them
            // are ignored.
            for (const PcbDrillFeature &f : p.features) {
                const QString prev = previous.value(pcbDrillFeatureKey(f));
                // Picks the entry for one hole: the higher match level wins, whatever the
                // diameter. The comparison relies on PcbHoleToolMatch being declared from worst to
                // best with None lowest.
                int best = -1;
                PcbHoleToolMatch level = PcbHoleToolMatch::None;
                for (int i = 0; i < working.size(); ++i) {
                    const PcbHoleToolMatch k = working[i].candidate.match(f);
                    if (k == PcbHoleToolMatch::None)
                        continue;
                    // Diameters within 0.0001 mm count as equal, so rounding noise does not make
                    // one mill the wider.
                    const bool same =
                        best >= 0 &&
                        std::fabs(working[i].candidate.cuttingDiameter -
                                  working[best].candidate.cuttingDiameter) <= kSameDiameterMm;
                    if (k > level) {
                        best = i;
                        level = k;
                    } else if (k == level) {
                        // The widest mill wins; of equal tools the hole keeps its entry.
                        if (k == PcbHoleToolMatch::Mill && !same &&
                            working[i].candidate.cuttingDiameter >
                                working[best].candidate.cuttingDiameter)
                            best = i;
                        else if (same && working[i].entry.entryId == prev)
                            best = i;
                    }
                }
                if (best < 0)
                    unassigned << f;
                else
                    working[best].holes << f;
            }
        }
        for (WorkingEntry &w : working) {
            // An entry that won no holes stays in the list with empty groupKeys and gets no group.
            if (!w.holes.isEmpty()) {
                // Built from the entry id, not the tool, so the group is found again after a tool
                // change. A side's first edit normally replaces the planned keys by these, which
                // gives its groups new ids.
                const QString key = kPcbDrillEntryGroupPrefix + w.entry.entryId;
                w.entry.groupKeys << key;
                result << makeGroup(key, w.entry.toolId, w.candidate.cuttingDiameter,
                                    w.candidate.isDrill, w.holes);
            }
            entries << w.entry;
        }
        if (!unassigned.isEmpty())
            result << makeGroup(kPcbUnassignedDrillGroupKey, QString(),
                                unassigned.first().featureSizeMm, false, unassigned);
    } else {
        for (const PcbDrillGroup &p : planned) {
            if (int(p.executionSide) != side)
                continue;
            if (isRegistrationPinGroup(p)) {
                result << p;
                continue;
            }
            const PcbToolCandidate c = PcbToolCandidate::fromToolId(library, p.toolId);
            // One hole the tool cannot machine rejects the whole group: of five holes with one
            // misfit, all five become unassigned. A group without holes fits if its tool is valid.
            const bool fits =
                c.valid &&
                std::none_of(p.features.begin(), p.features.end(), [&c](const PcbDrillFeature &f) {
                    return c.match(f) == PcbHoleToolMatch::None;
                });
            if (!fits) {
                unassigned << p.features;
                continue;
            }
            result << p;
            // Planned groups with the same tool share one entry, which lists all their keys; in
            // user-adjusted mode an entry has at most one group.
            auto it =
                std::find_if(entries.begin(), entries.end(),
                             [&p](const PcbDrillToolEntry &e) { return e.toolId == p.toolId; });
            if (it == entries.end()) {
                PcbDrillToolEntry entry;
                entry.toolId = p.toolId;
                const auto kept =
                    std::find_if(stored.begin(), stored.end(),
                                 [&p](const PcbDrillToolEntry &e) { return e.toolId == p.toolId; });
                // An entry already stored for this tool keeps its id and flags, so planning again
                // neither renames it nor judges its protection anew.
                if (kept != stored.end()) {
                    entry.entryId = kept->entryId;
                    entry.systemRecommended = kept->systemRecommended;
                    entry.deletionProtected = kept->deletionProtected;
                } else {
                    entry.entryId = newId();
                    entry.systemRecommended =
                        p.toolId == recommendedPcbToolId(library,
                                                         p.roundedSmallHoleGroup
                                                             ? PcbToolKind::HoleDrill
                                                             : PcbToolKind::HoleCorn,
                                                         p.nominalToolDiameterMm);
                    // Protects only recommended drills, not mills, up to 0.6 mm: a recommended 0.5
                    // mm drill is protected, a 0.8 mm one is not. The 1e-9 keeps a 0.6 with
                    // floating-point noise inside the limit.
                    entry.deletionProtected = entry.systemRecommended && c.isDrill &&
                                              c.cuttingDiameter <= kSmallDrillMm + 1e-9;
                }
                entries << entry;
                // Appending may move the list's storage, so the iterator is taken again before it
                // is used below.
                it = entries.end() - 1;
            }
            it->groupKeys << p.groupKey;
        }
        if (!unassigned.isEmpty()) {
            // Sorted first so that the nominal diameter comes from the hole that will also lead
            // the group's features; makeGroup sorts its own copy in the same way.
            QList<PcbDrillFeature> sorted = unassigned;
            sortPcbDrillFeaturesByReference(sorted);
            result << makeGroup(kPcbUnassignedDrillGroupKey, QString(),
                                sorted.first().featureSizeMm, false, unassigned);
        }
    }

    // Side 0 compares all groups, registration pins included. If they are equal, state.drillGroups
    // is left alone, so a mere difference in trust state neither rewrites the groups nor
    // invalidates operations.
    const bool groupsChanged = comparableGroupsJson(old, 0) != comparableGroupsJson(result, 0);
    const QJsonArray entriesJson = drillToolEntriesToJson(entries);
    const bool entriesChanged = entriesJson != drill->parameters.value(kEntriesKey).toArray();
    if (groupsChanged) {
        // Invalidation looks at the side's ordinary groups only: a change in the pin group alone
        // is stored without it. The callback gets the old groups, before they are replaced, and
        // must leave layerStrategies as it is because drill is written below.
        if (invalidate && comparableGroupsJson(old, side) != comparableGroupsJson(result, side))
            invalidate(side, old);
        std::stable_sort(result.begin(), result.end(), pcbDrillGroupLess);
        state.drillGroups = result;
    }
    // Written even when nothing changed. Where the key was absent and there are no entries, this
    // stores an empty array, yet entriesChanged is false because an absent value also reads as an
    // empty array.
    drill->parameters.insert(kEntriesKey, entriesJson);
    return groupsChanged || entriesChanged;
}
