#include "PcbGenerationPlan.h"

#include "PcbOutlineState.h"

#include <project/Graphics.h>
#include <project/ProjectData.h>

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>

namespace {

const char *const kPlanContext = "PcbGenerationPlan";
const char *const kNoEnabledProcess =
    QT_TRANSLATE_NOOP("PcbGenerationPlan", "Enable at least one PCB machining process.");

void setOut(int *out, int value)
{
    if (out)
        *out = value;
}

} // namespace

QString pcbNoEnabledProcessText()
{
    return QCoreApplication::translate(kPlanContext, kNoEnabledProcess);
}

bool pcbPlanHasEnabledProcess(const PcbProjectState &state)
{
    const auto readySource = [](const PcbSource &s) {
        return s.machiningEnabled && s.isReadyForMachining();
    };
    const auto enabledStrategy = [](const PcbLayerStrategy &s) { return s.machiningEnabled; };
    const auto cutOutline = [](const PcbOutlineFallback &f) {
        return f.enabled && f.machiningEnabled && f.contourMode != PcbContourMode::Disabled;
    };
    return std::any_of(state.sources.begin(), state.sources.end(), readySource) ||
           std::any_of(state.layerStrategies.begin(), state.layerStrategies.end(),
                       enabledStrategy) ||
           std::any_of(state.outlineFallbacks.begin(), state.outlineFallbacks.end(), cutOutline);
}

bool pcbValidateGenerationPlan(const PcbProjectState &state,
                               const PcbOutlineSideStatus *outlineStatus, QString *message,
                               int *side, int *process)
{
    setOut(side, 0);
    setOut(process, 0);
    const int outlineSide = pcbEffectiveOutlineSide(state);
    if ((outlineSide == 1 || outlineSide == 2) && outlineStatus && outlineStatus->isOutlineSide &&
        outlineStatus->contourMode == static_cast<int>(PcbContourMode::DoubleLine) &&
        !outlineStatus->ready) {
        if (message)
            *message = outlineStatus->message;
        setOut(side, outlineSide);
        return false;
    }
    if (!pcbPlanHasEnabledProcess(state)) {
        if (message)
            *message = pcbNoEnabledProcessText();
        return false;
    }
    if (message)
        message->clear();
    return true;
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
