// A step's items written into the project's scheme records and made again from them.

#include "SchemeStepWidget.h"

#include "BasePathItemWgt.h"
#include "internal/Contour2DSchemeItemWgt.h"
#include "internal/Chamfer2DSchemeItemWgt.h"
#include "internal/Chamfer3DSchemeItemWgt.h"
#include "internal/Contour3DSchemeItemWgt.h"
#include "Drill2DSchemeItemWgt.h"
#include "Drill3DSchemeItemWgt.h"
#include "internal/LaserSchemeItems.h"
#include "internal/Pocket2DSchemeItemWgt.h"
#include "Pocket3DSchemeItemWgt.h"
#include "internal/Thread2DSchemeItemWgt.h"
#include "internal/Thread3DSchemeItemWgt.h"

#include <project/ProjectManager.h>

namespace {

// Rebuilds one record list from the step's items, in the order the step holds them. The caller
// names Item, while Record is deduced from the list passed in. An item that is not an Item fails
// the cast and is left out, so the list can end shorter than itemCount(), and a step without items
// leaves it empty.
template <typename Item, typename Record>
void saveItems(const SchemeStepWidget *step, std::vector<Record> &list)
{
    // A step may be saved more than once on the way through the pages: goNext writes a 3D milling
    // step as it is left, and saveAllSteps writes it again at the end. Without the clear, the
    // second save would append the same records twice.
    list.clear();
    for (int i = 0; i < step->itemCount(); ++i)
        if (auto *item = qobject_cast<Item *>(step->itemAt(i)))
            list.push_back(item->schemeInfo());
}

// Makes one new item per record through the step's own createItem, then fills it from the record,
// so the items come back in stored order. It only adds: the step has to be emptied beforehand,
// which loadFromProject does.
template <typename Item, typename Record>
void loadItems(SchemeStepWidget *step, const std::vector<Record> &list)
{
    for (const Record &record : list)
        if (auto *item = qobject_cast<Item *>(step->createItem()))
            item->setSchemeInfo(record);
}

} // namespace

// The kind picks the scheme and the type picks the list inside it, so a type number is read only
// together with its kind: 8 is lstContour3DScheme under Scheme3DCNC but lstContourScheme under
// Scheme3DRelief. A pair with no branch here writes nothing and leaves the project's lists as they
// were.
void SchemeStepWidget::saveToProject()
{
    ProjectData &project = m_project.projectData();
    if (m_kind == Scheme2DCNC) {
        if (m_type == 0)
            saveItems<Pocket2DSchemeItemWgt>(this, project.cnc2DScheme.lstPocket2DScheme);
        else if (m_type == 2)
            saveItems<Drill2DSchemeItemWgt>(this, project.cnc2DScheme.lstDrill2DScheme);
        else if (m_type == 1)
            saveItems<Contour2DSchemeItemWgt>(this, project.cnc2DScheme.lstContour2DScheme);
        else if (m_type == 9)
            saveItems<Thread2DSchemeItemWgt>(this, project.cnc2DScheme.lstThread2DScheme);
        else if (m_type == 13)
            saveItems<Chamfer2DSchemeItemWgt>(this, project.cnc2DScheme.lstChamfer2DScheme);
    } else if (m_kind == Scheme2DLaser) {
        if (m_type == 4)
            saveItems<LaserVectorSchemeItemWgt>(this, project.laserScheme.lstLaserVectorScheme);
        else if (m_type == 3)
            saveItems<LaserImageSchemeItemWgt>(this, project.laserScheme.lstLaserImageScheme);
    } else if (m_kind == Scheme3DCNC) {
        // Roughing and finishing steps share type 7, and m_finishing alone keeps their lists
        // apart. With one list for both, the step saved last would wipe the other's records.
        if (m_type == 7)
            saveItems<Pocket3DSchemeItemWgt>(
                this, m_finishing ? project.cnc3DScheme.lstFinePocket3DScheme
                                  : project.cnc3DScheme.lstRoughPocket3DScheme);
        else if (m_type == 8)
            saveItems<Contour3DSchemeItemWgt>(this, project.cnc3DScheme.lstContour3DScheme);
        else if (m_type == 14)
            saveItems<Chamfer3DSchemeItemWgt>(this, project.cnc3DScheme.lstChamfer3DScheme);
        else if (m_type == 10)
            saveItems<Drill3DSchemeItemWgt>(this, project.cnc3DScheme.lstDrill3DScheme);
        else if (m_type == 12)
            saveItems<Thread3DSchemeItemWgt>(this, project.cnc3DScheme.lstThread3DScheme);
    } else if (m_kind == Scheme3DRelief) {
        // Relief items are matched by BasePathItemWgt, so the cast also accepts classes derived
        // from it.
        if (m_type == 6)
            saveItems<BasePathItemWgt>(this, m_finishing ? project.relief3DScheme.lstFineScheme
                                                         : project.relief3DScheme.lstRoughScheme);
        else if (m_type == 8)
            saveItems<BasePathItemWgt>(this, project.relief3DScheme.lstContourScheme);
    }
}

// Mirror of saveToProject: each kind, type and finishing flag must lead to the same list and item
// class in both, or a step would come back with another step's records. A new type therefore needs
// its branch in both methods.
void SchemeStepWidget::loadFromProject()
{
    // Loading replaces the items. This runs before the branches, so a step whose list is empty, or
    // whose type has no branch, ends with no items.
    clearItems();
    const ProjectData &project = m_project.projectData();
    if (m_kind == Scheme2DCNC) {
        if (m_type == 0)
            loadItems<Pocket2DSchemeItemWgt>(this, project.cnc2DScheme.lstPocket2DScheme);
        else if (m_type == 2)
            loadItems<Drill2DSchemeItemWgt>(this, project.cnc2DScheme.lstDrill2DScheme);
        else if (m_type == 1)
            loadItems<Contour2DSchemeItemWgt>(this, project.cnc2DScheme.lstContour2DScheme);
        else if (m_type == 9)
            loadItems<Thread2DSchemeItemWgt>(this, project.cnc2DScheme.lstThread2DScheme);
        else if (m_type == 13)
            loadItems<Chamfer2DSchemeItemWgt>(this, project.cnc2DScheme.lstChamfer2DScheme);
    } else if (m_kind == Scheme2DLaser) {
        if (m_type == 4)
            loadItems<LaserVectorSchemeItemWgt>(this, project.laserScheme.lstLaserVectorScheme);
        else if (m_type == 3)
            loadItems<LaserImageSchemeItemWgt>(this, project.laserScheme.lstLaserImageScheme);
    } else if (m_kind == Scheme3DCNC) {
        if (m_type == 7)
            loadItems<Pocket3DSchemeItemWgt>(
                this, m_finishing ? project.cnc3DScheme.lstFinePocket3DScheme
                                  : project.cnc3DScheme.lstRoughPocket3DScheme);
        else if (m_type == 8)
            loadItems<Contour3DSchemeItemWgt>(this, project.cnc3DScheme.lstContour3DScheme);
        else if (m_type == 14)
            loadItems<Chamfer3DSchemeItemWgt>(this, project.cnc3DScheme.lstChamfer3DScheme);
        else if (m_type == 10)
            loadItems<Drill3DSchemeItemWgt>(this, project.cnc3DScheme.lstDrill3DScheme);
        else if (m_type == 12)
            loadItems<Thread3DSchemeItemWgt>(this, project.cnc3DScheme.lstThread3DScheme);
    } else if (m_kind == Scheme3DRelief) {
        // Restored items keep their stored tools: no recommendation runs.
        m_restoring = true;
        if (m_type == 6)
            loadItems<BasePathItemWgt>(this, m_finishing ? project.relief3DScheme.lstFineScheme
                                                         : project.relief3DScheme.lstRoughScheme);
        else if (m_type == 8)
            loadItems<BasePathItemWgt>(this, project.relief3DScheme.lstContourScheme);
        // Lowered again once the records are in, so that items made later are not treated as
        // restored ones.
        m_restoring = false;
    }
}
