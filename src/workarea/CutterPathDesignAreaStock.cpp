// A new stock size or shape: into the project, the scene's stock and, on a four-axis project,
// the depths and safe heights of the operations, which then want recalculating.

#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"

#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/operation/PathDepth.h>
#include <project/operation/PathSafePosition.h>
#include <sections/SectionModals.h>

#include <cmath>

namespace {

const char *const kParametersUpdatedTitle =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Toolpath Parameters Updated");
const char *const kParametersUpdated = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "Changing the stock size has updated the affected toolpath "
                            "parameters. Recalculate these toolpaths before previewing or "
                            "exporting.");

// Above the stock's surface a rotary operation retracts and starts by this much.
constexpr double kRotaryClearance = 3.0;
constexpr double kUnchanged = 1e-9;

bool near(double a, double b)
{
    return std::abs(a - b) <= kUnchanged;
}

} // namespace

void CutterPathDesignArea::sltStockSizeChanged(double dLength, double dWidth, double dHeight,
                                               double dDiameter, int emShapeType)
{
    ProjectManager *manager = ProjectManager::instance();
    manager->setProjectModified(true);
    ProjectData &project = manager->projectData();
    StockInfo &stock = project.stStockInfo;
    stock.length = dLength;
    stock.width = dWidth;
    stock.height = dHeight;
    stock.diameter = dDiameter;
    stock.StockShape = emShapeType;
    applyStockToScene();
    if (project.b4DType)
        sltUpdatePathInfoList();
}

void CutterPathDesignArea::applyStockToScene()
{
    const ProjectData &project = ProjectManager::instance()->projectData();
    const StockInfo &stock = project.stStockInfo;
    const bool cuboid = stock.StockShape != 0;
    // A round bar's cross section is the square inside its circle.
    const double side = stock.diameter / std::sqrt(2.0);
    const double width = cuboid ? stock.width : side;
    const double height = cuboid ? stock.height : side;
    DesignAreaController *controller = DesignAreaController::instance();
    controller->resizeGrid(float(stock.length), float(width), float(height), cuboid,
                           !project.b4DType);
    controller->updateStockVolume();
}

int CutterPathDesignArea::sltUpdatePathInfoList()
{
    const ProjectData &project = ProjectManager::instance()->projectData();
    const StockInfo &stock = project.stStockInfo;
    // The stock's radius about the rotary axis: a cuboid's half diagonal.
    const float radius =
        stock.StockShape == 0
            ? float(stock.diameter) * 0.5f
            : std::sqrt(float(stock.width) * float(stock.width) +
                        float(stock.height) * float(stock.height)) *
                  0.5f;
    const double r = radius;
    int changed = 0;
    for (const auto &entry : project.designItems) {
        if (!entry.second)
            continue;
        for (Paths *record : entry.second->getPathList()) {
            if (!record)
                continue;
            PathDepth depth = record->depth();
            PathSafePosition safe = record->getSafePosition();
            depth.setStartDepth(-r);
            const int type = record->getType();
            if (type != PathType::kChamfer2D && type != PathType::kChamfer3D) {
                if (depth.getEndDepth() > 0.0)
                    depth.setEndDepth(depth.getEndDepth() - r);
                else if (depth.getEndDepth() <= -r)
                    depth.setEndDepth(kRotaryClearance - r);
            }
            safe.setSafeZ(r + kRotaryClearance);
            safe.setStartZ(r + kRotaryClearance);
            const PathDepth &was = record->depth();
            const PathSafePosition wasSafe = record->getSafePosition();
            if (near(depth.getStartDepth(), was.getStartDepth()) &&
                near(depth.getEndDepth(), was.getEndDepth()) &&
                near(safe.getSafeZ(), wasSafe.getSafeZ()) &&
                near(safe.getStartZ(), wasSafe.getStartZ()))
                continue;
            record->depth() = depth;
            record->setSafePosition(safe);
            record->setPathState(0);
            if (KnifePathDragWdg *card = m_pathControl->findPathCard(record->getId()))
                card->setPathInfo(record);
            ++changed;
        }
    }
    if (changed > 0) {
        m_pathControl->setNeedPreview(true);
        SectionModals::inform(this, tr(kParametersUpdatedTitle), tr(kParametersUpdated));
    }
    return changed;
}
