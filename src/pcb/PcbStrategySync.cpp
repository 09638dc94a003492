/*
 * Brings the strategies, default tools and drill groups of one board side into line with the
 * sources that are ready for machining. pcbSynchronizeStrategies runs the steps in a fixed order:
 * outline state, process strategies, solder mask, default tools, drill groups, and last the copper
 * tools, which depend on the outline. Each step edits the shared PcbProjectState and reports
 * whether it changed something, and those answers are joined into the result. The copper analysis
 * is separate: one function tells whether it is due, another stores its tools if the strategy is
 * still the one analysed.
 */
#include "PcbStrategySync.h"

#include "PcbDrillOrderings.h"
#include "PcbDrillToolEntries.h"
#include "PcbOutlineState.h"
#include "PcbProcessParameters.h"
#include "PcbToolRules.h"

#include <project/Graphics.h>
#include <project/ProjectData.h>

#include <QJsonArray>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

QString strategyUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

PcbSide strategySide(int side)
{
    // Any value but 2 becomes Top, so the side has to be checked as 1 or 2 before it gets here, as
    // the two public functions that edit a side do.
    return side == 2 ? PcbSide::Bottom : PcbSide::Top;
}

// Each id once, then in an order that ignores case.
QStringList tidyIds(QStringList ids)
{
    // Duplicates are matched with case, so "A" and "a" both stay. The fixed order matters because
    // assign compares lists element by element: sources that merely swapped places should not
    // count as a change.
    ids.removeDuplicates();
    std::stable_sort(ids.begin(), ids.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return ids;
}

QStringList readySourceIds(const PcbProjectState &state, int side, PcbLayerType type)
{
    QStringList ids;
    for (const PcbSource &s : state.sources)
        if (s.executionSide == strategySide(side) && s.layerType == type && s.isReadyForMachining())
            ids << s.sourceId;
    return tidyIds(ids);
}

bool hasPadGeometry(const ProjectData &project, const PcbSource &source)
{
    // One reference with "--pad" in its name, in any case, and at least one mesh is enough; a pad
    // object without meshes gives nothing to mill.
    for (const Graphics *g : source.primaryReferences(project))
        if (g->getName().contains(QLatin1String("--pad"), Qt::CaseInsensitive) &&
            !g->getListMeshesUuids().empty())
            return true;
    return false;
}

PcbLayerStrategy newStrategy(int side, PcbLayerType type, const QStringList &ids)
{
    // No tool is set here; fillDefaultTools looks for an empty toolId later in the same pass.
    PcbLayerStrategy s;
    s.strategyId = strategyUuid();
    s.taskId = strategyUuid();
    s.executionSide = strategySide(side);
    s.layerType = type;
    s.machiningEnabled = true;
    s.processType = pcbProcessTypeFor(type);
    s.parameterSchemaVersion = pcbParameterSchemaFor(type);
    s.sourceIds = ids;
    return s;
}

template <typename T> bool assign(T &field, const T &value)
{
    // Reports true for a real difference only. Callers join the answers with |=, which still runs
    // every assignment; a short-circuiting || would skip the later ones once one had changed.
    if (field == value)
        return false;
    field = value;
    return true;
}

bool syncProcess(PcbProjectState &state, int side, PcbLayerType type)
{
    const QStringList ids = readySourceIds(state, side, type);
    // Pin holes alone are reason enough for a drill strategy, which then has an empty source list.
    const bool pins = type == PcbLayerType::Drill && pcbHasRegistrationPinHoles(state, side);
    PcbLayerStrategy *s = pcbFindLayerStrategy(state, side, type);
    bool changed = false;
    if (!ids.isEmpty() || pins) {
        if (s) {
            // machiningEnabled is left alone, so a strategy that was switched off stays off while
            // its sources change.
            changed |= assign(s->sourceIds, ids);
            if (type == PcbLayerType::Silkscreen) {
                changed |= assign(s->processType, pcbProcessTypeFor(type));
                changed |= assign(s->parameterSchemaVersion, pcbParameterSchemaFor(type));
                changed |= pcbEnsureSilkscreenDefaults(s->parameters);
            }
            return changed;
        }
        PcbLayerStrategy made = newStrategy(side, type, ids);
        if (type == PcbLayerType::Silkscreen)
            pcbEnsureSilkscreenDefaults(made.parameters);
        // Appending can move the list's storage, so strategy pointers found earlier must not be
        // used past this point.
        state.layerStrategies << made;
        // Sources are switched on just once, when their strategy is created. Later passes keep
        // whatever the source says.
        for (PcbSource &source : state.sources)
            if (ids.contains(source.sourceId))
                source.machiningEnabled = true;
        return true;
    }
    // Its layers went: switched off, its sources kept for when they come back.
    return s && assign(s->machiningEnabled, false);
}

bool syncSolderMask(const ProjectData &project, PcbProjectState &state, int side)
{
    QStringList pads;
    for (const PcbSource &s : state.sources)
        if (s.executionSide == strategySide(side) && s.layerType == PcbLayerType::Copper &&
            s.isReadyForMachining() && hasPadGeometry(project, s))
            pads << s.sourceId;
    const QStringList masks = readySourceIds(state, side, PcbLayerType::Soldermask);
    // Mapped mask layers win over pads: one ready mask source is enough for the copper pads to be
    // ignored on this side.
    const QString geometry =
        masks.isEmpty() ? QStringLiteral("copperPadFallback") : QStringLiteral("mappedSoldermask");
    const QStringList ids = masks.isEmpty() ? tidyIds(pads) : masks;
    PcbLayerStrategy *s = pcbFindLayerStrategy(state, side, PcbLayerType::Soldermask);
    if (ids.isEmpty()) {
        // Already empty and off, so nothing changed. Without this test every pass over a board
        // with no mask geometry would report a change.
        if (!s || (s->sourceIds.isEmpty() && !s->machiningEnabled))
            return false;
        s->sourceIds.clear();
        s->machiningEnabled = false;
        return true;
    }
    if (!s) {
        PcbLayerStrategy made = newStrategy(side, PcbLayerType::Soldermask, ids);
        made.parameters.insert(QStringLiteral("geometrySource"), geometry);
        state.layerStrategies << made;
        return true;
    }
    bool changed = false;
    // A strategy without the entry counts as mapped. Moving between mask layers and pads switches
    // the machining on again, even if it was off, because the pocket now covers other geometry.
    if (s->parameters.value("geometrySource").toString(QStringLiteral("mappedSoldermask")) !=
        geometry) {
        changed |= assign(s->machiningEnabled, true);
        s->parameters.insert(QStringLiteral("geometrySource"), geometry);
        changed = true;
    } else if (s->sourceIds.isEmpty()) {
        // An empty list means an earlier pass found no geometry, so its return switches the
        // machining back on. This must read the old list, before the new ids are assigned below.
        // With sources still listed, a strategy that is off stays off.
        changed |= assign(s->machiningEnabled, true);
    }
    changed |= assign(s->sourceIds, ids);
    changed |= assign(s->processType, pcbProcessTypeFor(PcbLayerType::Soldermask));
    return changed;
}

bool fillDefaultTools(PcbProjectState &state, int side, const PcbToolLibrary &library)
{
    bool changed = false;
    PcbLayerStrategy *mask = pcbFindLayerStrategy(state, side, PcbLayerType::Soldermask);
    if (mask && mask->toolId.isEmpty()) {
        const QString id = recommendedPcbToolId(library, PcbToolKind::SolderMask, 0.0);
        // When the library has nothing to recommend, the id stays empty and assign reports no
        // change; the next pass tries again.
        changed |= assign(mask->toolId, id);
    }
    const QString corn = recommendedPcbToolId(library, PcbToolKind::OutlineCorn, 1.0);
    if (corn.isEmpty())
        return changed;
    // Unlike the mask above, outline strategies and fallbacks are filled without regard to side. A
    // tool already chosen is never replaced.
    for (PcbLayerStrategy &s : state.layerStrategies)
        if (s.layerType == PcbLayerType::Outline && s.toolId.isEmpty()) {
            s.toolId = corn;
            changed = true;
        }
    for (PcbOutlineFallback &f : state.outlineFallbacks)
        if (f.toolId.isEmpty()) {
            f.toolId = corn;
            changed = true;
        }
    return changed;
}

QList<PcbDrillGroup> buildDrillGroups(const ProjectData &project, const PcbProjectState &state,
                                      int side, const PcbToolLibrary &library,
                                      const PcbHoleMeshResolver &holeMeshes,
                                      PcbStrategySyncResult &result)
{
    QList<PcbHoleGroupDraft> drafts;
    for (const PcbSource &source : state.sources) {
        if (source.executionSide != strategySide(side) || source.layerType != PcbLayerType::Drill ||
            !source.isReadyForMachining())
            continue;
        for (const Graphics *g : source.primaryReferences(project)) {
            const PcbHoleSize size = parseHoleSizeFromName(g->getName());
            // The size is read from the object's name; a name that gives no hole feature is passed
            // over.
            if (size.featureType == 0)
                continue;
            PcbGraphicsReference reference;
            reference.graphicsId = g->getId();
            for (const std::string &id : g->getListMeshesUuids())
                reference.meshUuids << QString::fromStdString(id);
            reference.referenceState = PcbReferenceState::Valid;
            addHoleFeatureToGroups(drafts, size, reference);
        }
    }
    // Runs before the registration pins are added, so a pin is neither dropped as a duplicate of a
    // board hole nor counted in the result.
    const auto dropped = removeDuplicateHoles(drafts, holeMeshes);
    result.duplicateRoundHoles = dropped.first;
    result.duplicateSlots = dropped.second;
    if (pcbHasRegistrationPinHoles(state, side))
        for (const PcbRegistrationPinPosition &pin : state.registrationPins.positions)
            if (pin.geometryReference.referenceState == PcbReferenceState::Valid &&
                pin.geometryReference.isValid())
                addHoleFeatureToGroups(drafts, {1, state.registrationPins.diameterMm},
                                       pin.geometryReference, true);
    sortPcbHoleGroupDrafts(drafts);

    const PcbLayerStrategy *drill = pcbFindLayerStrategy(state, side, PcbLayerType::Drill);
    QList<PcbDrillGroup> groups;
    for (const PcbHoleGroupDraft &draft : drafts) {
        PcbDrillGroup group;
        // Side and key identify a group across passes. A match keeps its ids, tool and enabled
        // state, while size and features are taken from the new draft.
        const auto existing =
            std::find_if(state.drillGroups.begin(), state.drillGroups.end(), [&](const auto &g) {
                return g.executionSide == strategySide(side) && g.groupKey == draft.groupKey;
            });
        if (existing != state.drillGroups.end()) {
            group = *existing;
            // The pin group's key is the same for every diameter, so a changed size has to be
            // noticed here, before the old diameter is overwritten below. Going from 3.0 to 3.2 mm
            // clears the tool and a new one is recommended. The negated comparison also clears it
            // when a diameter is NaN.
            if (draft.groupKey == kPcbRegistrationPinsGroupKey &&
                !(std::fabs(group.nominalToolDiameterMm - draft.nominalToolDiameterMm) <= 1e-4))
                group.toolId.clear();
        } else {
            group.groupId = strategyUuid();
            group.taskId = strategyUuid();
            // A new group follows the side's drill strategy, which syncProcess has already created
            // or switched off in this pass.
            group.machiningEnabled = drill && drill->machiningEnabled;
            group.nominalToolDiameterMm = -1.0;
            group.featureType = PcbDrillFeatureType::RoundHole;
        }
        group.executionSide = strategySide(side);
        group.groupKey = draft.groupKey;
        group.nominalToolDiameterMm = draft.nominalToolDiameterMm;
        group.roundedSmallHoleGroup = draft.roundedSmallHoleGroup;
        group.features = draft.features;
        sortPcbDrillFeaturesByReference(group.features);
        pcbSummariseDrillGroup(group);
        // A chosen tool is kept. Otherwise the order of the tests decides: the pin group comes
        // first, then rounded small holes, then slots, and the remaining round holes get a corn
        // tool.
        if (group.toolId.isEmpty()) {
            const double d = group.nominalToolDiameterMm;
            if (group.groupKey == kPcbRegistrationPinsGroupKey)
                group.toolId = recommendedPcbToolId(library, PcbToolKind::DowelPinDrill, d);
            else if (group.roundedSmallHoleGroup)
                group.toolId = recommendedPcbToolId(library, PcbToolKind::HoleDrill, d);
            else if (draft.slotGroup)
                group.toolId = recommendedCornToolIdForWidth(library, d);
            else
                group.toolId = recommendedPcbToolId(library, PcbToolKind::HoleCorn, d);
        }
        groups << group;
    }
    return groups;
}

// A group as saved, with a reference trusted again after a reopen counted as the same as
// one just found in the scene.
QJsonObject comparableJson(PcbDrillGroup group)
{
    // The group was passed by value, so raising Unresolved to Valid affects the comparison and not
    // the stored project.
    const auto trust = [](PcbGraphicsReference &r) {
        if (r.referenceState == PcbReferenceState::Unresolved)
            r.referenceState = PcbReferenceState::Valid;
    };
    for (PcbDrillFeature &f : group.features)
        trust(f.objectReference);
    for (PcbGraphicsReference &r : group.holeReferences)
        trust(r);
    return group.toJson();
}

} // namespace

bool pcbStoreSideDrillGroups(PcbProjectState &state, int side, QList<PcbDrillGroup> groups)
{
    if (state.preservedNewerSchema || (side != 1 && side != 2) ||
        !pcbFindLayerStrategy(state, side, PcbLayerType::Drill))
        return false;
    QList<PcbDrillGroup> all;
    for (const PcbDrillGroup &g : state.drillGroups)
        if (g.executionSide != strategySide(side))
            all << g;
    all << groups;
    // The comparison below goes index by index, so both sides' groups must be in their final order
    // first. A stored list in another order counts as changed and is replaced by the sorted one.
    std::stable_sort(all.begin(), all.end(), pcbDrillGroupLess);
    bool same = all.size() == state.drillGroups.size();
    for (int i = 0; same && i < all.size(); ++i)
        same = comparableJson(all[i]) == comparableJson(state.drillGroups[i]);
    // The same groups stay as read, so a reopened board is written back as it came.
    if (same)
        return false;
    state.drillGroups = all;
    return true;
}

bool pcbCopperOutlineUsable(const PcbProjectState &state, PcbOutlineServices &outline)
{
    // The outline is judged on the board's effective outline side, which need not be the side
    // whose copper is being looked at. Without such a side there is no usable outline.
    const int e = pcbEffectiveOutlineSide(state);
    if (e == 0)
        return false;
    return pcbCopperOutlineUsable(pcbOutlineStatusForSide(state, e, outline));
}

bool pcbCopperOutlineUsable(const PcbOutlineSideStatus &s)
{
    // Two ways to qualify: a mapped outline with contour mode 1, even if not ready, or a ready
    // outline that was not inferred. A ready but inferred outline without a mapped one fails.
    return (s.mappedOutlineAvailable && s.contourMode == 1) || (s.ready && !s.inferred);
}

PcbStrategySyncResult pcbSynchronizeStrategies(ProjectData &project, int side,
                                               PcbOutlineServices &outline,
                                               const PcbToolLibrary &library,
                                               const PcbHoleMeshResolver &holeMeshes,
                                               const PcbDrillInvalidation &invalidate)
{
    PcbStrategySyncResult result;
    PcbProjectState &state = project.pcbProject;
    // A read-only document is only shown: nothing here may change it.
    if ((side != 1 && side != 2) || state.preservedNewerSchema)
        return result;
    const bool board = project.emSchemeType == SchemePCB;
    bool changed = false;
    const int e = pcbEffectiveOutlineSide(state);
    if (e != 0) {
        // Each call reports into its own flag, so a false from the second cannot wipe out a true
        // from the first.
        bool c = false;
        pcbSynchronizeOutlineSide(state, e, board, c, outline);
        changed |= c;
    }
    // The requested side needs its own pass unless it is the effective one, which has just been
    // done.
    if (side != e) {
        bool c = false;
        pcbSynchronizeOutlineSide(state, side, board, c, outline);
        changed |= c;
    }
    for (const PcbLayerType type : {PcbLayerType::Copper, PcbLayerType::Silkscreen,
                                    PcbLayerType::Drill, PcbLayerType::Outline})
        changed |= syncProcess(state, side, type);
    changed |= syncSolderMask(project, state, side);
    // After the strategies, so that one created in this pass gets its tool at once.
    changed |= fillDefaultTools(state, side, library);
    PcbDrillEntryEditor entries{state, library, invalidate};
    changed |= entries.reconcileDrillGroups(
        side, buildDrillGroups(project, state, side, library, holeMeshes, result));
    // Looked up here rather than earlier, because the steps above may have appended strategies and
    // moved the list. Copper tools do not outlive a usable outline; both the id list and toolId
    // are emptied so that no part of the old choice remains.
    PcbLayerStrategy *copper = pcbFindLayerStrategy(state, side, PcbLayerType::Copper);
    if (copper && !jsonArrayToStringList(copper->parameters.value("copperToolIds")).isEmpty() &&
        !pcbCopperOutlineUsable(state, outline)) {
        copper->parameters.insert(QStringLiteral("copperToolIds"), QJsonArray());
        copper->parameters.insert(QStringLiteral("copperSecondToolVisible"), false);
        copper->toolId.clear();
        changed = true;
    }
    result.changed = changed;
    return result;
}

bool pcbCopperAnalysisDue(const PcbProjectState &state, int side, PcbOutlineServices &outline)
{
    const PcbLayerStrategy *copper = pcbFindLayerStrategy(state, side, PcbLayerType::Copper);
    // Asks for an analysis just while no copper tools are set, so a choice already made is not
    // computed again.
    return copper && !state.preservedNewerSchema && copper->machiningEnabled &&
           !copper->sourceIds.isEmpty() && pcbCopperToolIds(*copper).isEmpty() &&
           pcbCopperOutlineUsable(state, outline);
}

bool pcbStoreCopperAnalysis(PcbProjectState &state, int side, const PcbLayerStrategy &snapshot,
                            const QStringList &toolIds, PcbOutlineServices &outline,
                            const QString &warning)
{
    PcbLayerStrategy *copper = pcbFindLayerStrategy(state, side, PcbLayerType::Copper);
    // The result is dropped unless the strategy still matches the snapshot in id, sources and
    // parameters, is still enabled and has no tools yet. A tool picked while the analysis ran
    // therefore wins. Refusing an empty list also keeps the first() below valid.
    if (toolIds.isEmpty() || !copper || state.preservedNewerSchema ||
        copper->strategyId != snapshot.strategyId || !copper->machiningEnabled ||
        copper->sourceIds != snapshot.sourceIds || copper->parameters != snapshot.parameters ||
        !pcbCopperToolIds(*copper).isEmpty() || !pcbCopperOutlineUsable(state, outline))
        return false;
    copper->parameters.insert(QStringLiteral("copperToolIds"), stringListToJsonArray(toolIds));
    // One tool gives false, two or more give true. toolId repeats the first of the list, so the
    // two must be written together.
    copper->parameters.insert(QStringLiteral("copperSecondToolVisible"), toolIds.size() > 1);
    copper->toolId = toolIds.first();
    pcbSetCopperToolNote(*copper, warning);
    return true;
}
