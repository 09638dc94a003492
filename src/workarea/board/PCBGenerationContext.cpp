/*
 * Carries one toolpath generation run across the two board sides. prepare places the layers and
 * remembers the side in use, registerOperation notes where each operation belongs,
 * activateCoordinateForOperation switches to that side, and commitExecutionCoordinates or finish
 * ends the run. The side map ties these together: an operation that was not registered has side 0
 * and is refused both at activation and at commit. Sides count from 1, while design items and the
 * remembered index count from 0.
 */
#include "PCBGenerationContext.h"

#include "PcbSceneHost.h"
#include "internal/PCBGeneratedOutline.h"
#include "internal/PCBLayerPlacement.h"
#include "internal/PCBLayerVisibility.h"
#include "internal/PCBSharedOutline.h"

#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>

namespace {

// The coordinate item of side 1 (Top) or 2 (Bottom), when it names a scene coordinate.
DesignItem *coordinateItemForSide(ProjectData &project, int side)
{
    // Side 1 is item 0 and side 2 is item 1. An item without a uuid names no coordinate and is
    // treated as absent.
    const auto it = project.designItems.find(side - 1);
    if (it == project.designItems.end() || !it->second || it->second->getUuid().empty())
        return nullptr;
    return it->second.get();
}

QString sideLabel(int side)
{
    return side == 2 ? QStringLiteral("Bottom") : QStringLiteral("Top");
}

void setMessage(QString *message, const QString &text)
{
    if (message)
        *message = text;
}

} // namespace

bool PcbGenerationContext::prepare(PcbSceneHost *controller, QString *message)
{
    if (!controller) {
        setMessage(message, QStringLiteral("PCB toolpath interaction is unavailable."));
        return false;
    }
    QString error;
    // Placement can fail, so it precedes every change to the run's state: after a failure the maps
    // and the active flag are as they were.
    if (!placeMappedPcbLayers(*m_project, controller, &error)) {
        setMessage(message, error);
        return false;
    }
    const int angle = m_project->projectData().emCurMachiningAngle;
    m_savedSideIndex = angle == 1 ? 1 : 0;
    m_sideOf.clear();
    m_layerTypeOf.clear();
    m_active = true;
    setMessage(message, QString());
    return true;
}

void PcbGenerationContext::registerOperation(const Paths *operation, int side, int layerType)
{
    if (!operation)
        return;
    m_sideOf.insert(operation, side);
    m_layerTypeOf.insert(operation, layerType);
}

bool PcbGenerationContext::classifyOperation(const Paths *operation, int &side,
                                             int &layerType) const
{
    // Lookups fall back to 0, and both outputs are written even when the result is false, so a
    // caller must test the result before using them.
    side = m_sideOf.value(operation, 0);
    layerType = m_layerTypeOf.value(operation, 0);
    return operation && (side == 1 || side == 2) && layerType != 0;
}

bool PcbGenerationContext::activateCoordinateForOperation(const Paths *operation,
                                                          PcbSceneHost *controller,
                                                          QString *message)
{
    const int side = operation ? m_sideOf.value(operation, 0) : 0;
    if (side != 1 && side != 2) {
        setMessage(message, QStringLiteral("PCB toolpath execution side is unavailable."));
        return false;
    }
    if (coordinateItemForSide(m_project->projectData(), side) && controller &&
        activatePcbSide(*m_project, side, controller)) {
        setMessage(message, QString());
        return true;
    }
    setMessage(message, QStringLiteral("The %1 PCB layers have not been placed on their execution "
                                       "coordinate.")
                            .arg(sideLabel(side)));
    return false;
}

bool PcbGenerationContext::commitExecutionCoordinates(const QList<Paths *> &operations,
                                                      PcbSceneHost *controller, QString *message)
{
    QList<Paths *> top;
    QList<Paths *> bottom;
    // Sorting only fills local lists. One operation with no known side stops the commit while the
    // items still hold their previous operations.
    for (Paths *operation : operations) {
        const int side = operation ? m_sideOf.value(operation, 0) : 0;
        if (side != 1 && side != 2) {
            setMessage(message, QStringLiteral("PCB toolpath execution side is unavailable."));
            return false;
        }
        (side == 2 ? bottom : top) << operation;
    }
    DesignItem *topItem =
        top.isEmpty() ? nullptr : coordinateItemForSide(m_project->projectData(), 1);
    DesignItem *bottomItem =
        bottom.isEmpty() ? nullptr : coordinateItemForSide(m_project->projectData(), 2);
    if ((!top.isEmpty() && !topItem) || (!bottom.isEmpty() && !bottomItem)) {
        setMessage(message,
                   QStringLiteral("PCB toolpaths could not be assigned to execution coordinates."));
        return false;
    }
    const QList<Paths *> &savedList = m_savedSideIndex == 1 ? bottom : top;
    // The starting side wins if it received operations, otherwise the side that did: starting on
    // Top (0) with only bottom operations gives 1, starting on Bottom (1) with only top ones gives
    // 0.
    const int result = !savedList.isEmpty() ? m_savedSideIndex : top.isEmpty() ? 1 : 0;
    // The last step that can fail, which is why it stands before the path lists are replaced and
    // old operations deleted.
    if (!coordinateItemForSide(m_project->projectData(), result + 1) || !controller ||
        !activatePcbSide(*m_project, result + 1, controller)) {
        setMessage(message, QStringLiteral("PCB result coordinate could not be activated."));
        return false;
    }
    // The new operations take the place of the previous run's on both sides.
    for (int side : {1, 2}) {
        // Both sides are visited even if one list is empty, so a side that got nothing this time
        // also loses its earlier operations.
        DesignItem *item = coordinateItemForSide(m_project->projectData(), side);
        if (!item)
            continue;
        const QList<Paths *> previous = item->getPathList();
        item->setPathList(side == 1 ? top : bottom);
        // An operation handed in again is kept, as the item now holds it. For the others the
        // meshes go first, while the operation they are looked up by still exists.
        for (Paths *old : previous) {
            if (operations.contains(old))
                continue;
            controller->removeOperationMeshes(old);
            delete old;
        }
    }
    // The board as its layers show it, under the new toolpaths: an outline previewed on the
    // pages would hide the cut that follows it.
    applyPcbGraphicsVisibility(m_project->projectData(), nullptr, controller);
    hideGeneratedOutlines(m_project->projectData(), controller->scene());
    m_sideOf.clear();
    m_layerTypeOf.clear();
    // Clearing the flag turns a later finish into a no-op, so the side chosen above stays active.
    m_active = false;
    setMessage(message, QString());
    return true;
}

void PcbGenerationContext::finish(PcbSceneHost *controller)
{
    if (!m_active)
        return;
    if (controller && coordinateItemForSide(m_project->projectData(), m_savedSideIndex + 1))
        activatePcbSide(*m_project, m_savedSideIndex + 1, controller);
    reset();
}

void PcbGenerationContext::reset()
{
    m_sideOf.clear();
    m_layerTypeOf.clear();
    m_active = false;
}
