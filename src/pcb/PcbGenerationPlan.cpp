/*
 * Edits a project's PCB state in place before generation: one function clears the copper
 * strategies' tools, the other filters the outline references. Both leave a state marked
 * preservedNewerSchema untouched. Their return values tell whether tools were cleared or
 * references dropped.
 */
#include "PcbGenerationPlan.h"

#include <project/Graphics.h>
#include <project/ProjectData.h>

#include <QCoreApplication>
#include <QJsonArray>

namespace {

const char *const kGenerationPlanContext = "PcbGenerationPlan";
const char *const kNoEnabledProcess =
    QT_TRANSLATE_NOOP("PcbGenerationPlan", "Enable at least one PCB machining process.");

} // namespace

QString pcbNoEnabledProcessText()
{
    return QCoreApplication::translate(kGenerationPlanContext, kNoEnabledProcess);
}

bool pcbResetCopperToolChoices(PcbProjectState &state)
{
    if (state.preservedNewerSchema)
        return false;
    bool changed = false;
    for (PcbLayerStrategy &strategy : state.layerStrategies) {
        if (strategy.layerType != PcbLayerType::Copper)
            continue;
        const QJsonValue tools = strategy.parameters.value(QStringLiteral("copperToolIds"));
        const QJsonValue second =
            strategy.parameters.value(QStringLiteral("copperSecondToolVisible"));
        // A strategy already in the cleared form is skipped, so a second call returns false. A
        // missing key does not count as cleared: it is written out and reported as a change.
        if ((tools.isArray() && tools.toArray().isEmpty()) && second.isBool() && !second.toBool() &&
            strategy.toolId.isEmpty())
            continue;
        strategy.parameters.insert(QStringLiteral("copperToolIds"), QJsonArray());
        strategy.parameters.insert(QStringLiteral("copperSecondToolVisible"), false);
        strategy.toolId.clear();
        changed = true;
    }
    return changed;
}

bool pcbRepairOutlineSelection(ProjectData &project)
{
    PcbProjectState &state = project.pcbProject;
    if (project.emSchemeType != SchemePCB || state.preservedNewerSchema)
        return false;
    bool changed = false;
    for (PcbOutlineFallback &fallback : state.outlineFallbacks) {
        QList<PcbGraphicsReference> kept;
        // The loop works on copies, so an altered reference reaches the state only through kept.
        // Setting one back to Valid does not make the result true.
        for (PcbGraphicsReference reference : fallback.objectReferences) {
            if (PcbProjectState::resolveReference(project, reference).isEmpty()) {
                changed = true;
                continue;
            }
            // Checked against the layers it names: trusted again.
            if (reference.referenceState == PcbReferenceState::Unresolved)
                reference.referenceState = PcbReferenceState::Valid;
            kept << reference;
        }
        fallback.objectReferences = kept;
    }
    return changed;
}
