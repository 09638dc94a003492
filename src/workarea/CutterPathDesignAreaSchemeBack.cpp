// The way back from a guided project's operations to the scheme steps that made them.
#include "CutterPathDesignArea.h"

#include "internal/Log.h"

#include <operations/KnifePathControl.h>
#include <selection/ChooseObjBtnWgt.h>
#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <sections/SectionModals.h>

namespace {

const char *const kBackTitle = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Back to the steps");
const char *const kBackQuestion = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea",
    "Going back to the steps removes the operations of the list (%1), with their toolpaths and "
    "any changes made to them.\nGo back to the steps?");

} // namespace

void CutterPathDesignArea::sltBackToSchemeWgt()
{
    if (m_bGenerating) {
        qCWarning(lcWorkarea) << "Not going back to the scheme steps while a calculation runs";
        if (m_pathControl)
            m_pathControl->rebuildPathCards();
        return;
    }
    ProjectManager *manager = &m_project;
    ProjectData &project = manager->projectData();
    int operations = 0;
    for (const auto &entry : project.designItems)
        if (entry.second)
            operations += entry.second->getPathList().size();
    // What the list holds is the user's: it goes only when the user says so.
    if (operations > 0 &&
        !SectionModals::ask(this, tr(kBackTitle), tr(kBackQuestion).arg(operations))) {
        if (m_pathControl)
            m_pathControl->rebuildPathCards();
        return;
    }
    if (bPreviewActive)
        sltExitPreview();
    // A choice of a card ends with its card; one of a step's item stays that item's.
    if (m_pCurChooseBtn && m_pathControl && m_pathControl->isAncestorOf(m_pCurChooseBtn))
        endObjectChoice();
    // Only the operations go: the faces keep their models and work origins, so that the
    // next generation has a face to put its operations on.
    int removed = 0;
    for (auto &entry : project.designItems) {
        DesignItem *item = entry.second.get();
        while (item && !item->getPathList().isEmpty()) {
            const std::size_t before = static_cast<std::size_t>(item->getPathList().size());
            sltDeleteToolPath(item->getPathList().first()->getId());
            if (static_cast<std::size_t>(item->getPathList().size()) == before)
                break;
            ++removed;
        }
    }
    project.bCurSchemeWidget = true;
    if (m_pathControl) {
        m_pathControl->setReturnButtonVisible(false);
        m_pathControl->rebuildPathCards();
    }
    manager->setProjectModified(true);
    qCInfo(lcWorkarea) << "Back to the scheme steps;" << removed << "generated operations removed";
    emit sigBackToSchemeSteps();
}
