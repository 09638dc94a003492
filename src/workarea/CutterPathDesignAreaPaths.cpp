// The operations side panel of the work-area page: the list of operations, the add-operation
// dialog and the one parameter dialog shown at a time, and generation on their request.
#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "internal/Log.h"

#include <operations/AddKnifeTypeDlg.h>
#include <operations/BasePathWgt.h>
#include <operations/KnifePathControl.h>
#include <sections/SectionModals.h>
#include <operations/PathDialogFactory.h>
#include <operations/PreviewWidget.h>
#include <operations/SimulationControls.h>
#include <operations/TabPickHooks.h>
#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <project/operation/TangentialCutPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <project/operation/VToolPath.h>
#include <render/primitives/Mesh.h>

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kSidePanelWidth = 356;
} // namespace

QWidget *CutterPathDesignArea::buildOperationsPanel()
{
    m_sidePanel = new QStackedWidget(this);
    m_sidePanel->setObjectName(QStringLiteral("stackedSidePanel"));
    m_sidePanel->setFixedWidth(kSidePanelWidth + 8);
    m_pathControl = new KnifePathControl(m_sidePanel);
    m_sidePanel->addWidget(m_pathControl);
    m_dialogHost = new QWidget(m_sidePanel);
    m_dialogHost->setObjectName(QStringLiteral("wgtPathDialogHost"));
    auto *hostLayout = new QVBoxLayout(m_dialogHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    m_sidePanel->addWidget(m_dialogHost);
    m_previewPanel = new PreviewWidget(m_sidePanel);
    m_previewPanel->setObjectName(QStringLiteral("widgetPreview"));
    m_sidePanel->addWidget(m_previewPanel);
    m_addPathDlg = new AddKnifeTypeDlg(this);
    connect(m_pathControl, &KnifePathControl::sigPreviewPath, this,
            [this](const QList<Paths *> &records) {
                bPreviewActive = true;
                m_sidePanel->setCurrentWidget(m_previewPanel);
                m_previewPanel->setDisplaySettings(PreviewDisplayFlags{});
                // The simulation cuts the program the export would write for these paths.
                m_previewPanel->simulation()->loadProgram(
                    DesignAreaController::instance()->previewGcode(records));
            });
    connect(m_previewPanel, &PreviewWidget::sigExitPreview, this,
            &CutterPathDesignArea::sltExitPreview);

    connect(m_pathControl, &KnifePathControl::sigOpenKnifeTypeDlg, this,
            &CutterPathDesignArea::sltOpenKnifeTypeDlg);
    connect(m_addPathDlg, &AddKnifeTypeDlg::sigAddCutterPath, m_pathControl,
            &KnifePathControl::sltAddCutterPath);
    connect(m_pathControl, &KnifePathControl::sigShowPathInfoWgt, this,
            &CutterPathDesignArea::sltShowPathInfoWgt);
    connect(m_pathControl, &KnifePathControl::sigApplyPath, this,
            [this](Paths *record) { sltApplyPath(record); });
    connect(m_pathControl, &KnifePathControl::sigDeletePath, this,
            &CutterPathDesignArea::sltDeleteToolPath);
    connect(m_pathControl, &KnifePathControl::sigRecalculatePaths, this,
            [this](const QList<Paths *> &records) {
                for (Paths *record : records)
                    sltApplyPath(record);
            });
    TabPickHooks::start() = [](Paths &, int shape, float length, float width,
                               std::vector<SupportTabInfo> &tabs) {
        DesignAreaController::instance()->setTabPickMode(2, shape, length, width, tabs);
    };
    TabPickHooks::stop() = [] {
        static std::vector<SupportTabInfo> none;
        DesignAreaController::instance()->setTabPickMode(1, 0, 0.0f, 0.0f, none);
    };
    TabPickHooks::clearMarkers() = [](Paths &record) {
        DesignAreaController::instance()->removeTabMeshes(record);
    };
    m_pathControl->selectMeshes = [](const std::vector<std::string> &meshes) {
        return int(meshes.size());
    };
    return m_sidePanel;
}

QWidget *CutterPathDesignArea::sidePanel() const
{
    return m_sidePanel;
}

void CutterPathDesignArea::rebuildOperationsList()
{
    if (m_pathControl)
        m_pathControl->rebuildPathCards();
    sltBackToPathList(nullptr);
}

void CutterPathDesignArea::sltOpenKnifeTypeDlg()
{
    // A new project has no design item for its face until the first operation.
    ProjectData &project = ProjectManager::instance()->projectData();
    if (!ProjectManager::instance()->currentDesignItem())
        project.designItems[project.emCurMachiningAngle] = std::make_unique<DesignItem>();
    m_addPathDlg->vecCurSelectMeshes.clear();
    for (const Mesh *mesh : DesignAreaController::instance()->selectedMeshes()) {
        if (mesh)
            m_addPathDlg->vecCurSelectMeshes.push_back(mesh->id);
    }
    SectionModals::exec(m_addPathDlg);
}

void CutterPathDesignArea::sltShowPathInfoWgt(Paths *record)
{
    if (!record)
        return;
    if (!m_pathDialog || m_pathDialog->pathType() != record->getType()) {
        if (m_pathDialog)
            m_pathDialog->deleteLater();
        std::unique_ptr<BasePathWgt> dialog = createPathDialog(record->getType());
        if (!dialog) {
            qCDebug(lcWorkarea) << "No parameter dialog for operation type" << record->getType();
            return;
        }
        m_pathDialog = dialog.release();
        m_pathDialog->setParent(m_dialogHost);
        m_pathDialog->setWindowFlags(Qt::Widget);
        m_dialogHost->layout()->addWidget(m_pathDialog);
        connect(m_pathDialog, &BasePathWgt::sigApplyPath, this, &CutterPathDesignArea::sltApplyPath);
        connect(m_pathDialog, &BasePathWgt::sigBackToPathList, this,
                &CutterPathDesignArea::sltBackToPathList);
        connect(m_pathDialog, &BasePathWgt::sigChangePathName, m_pathControl,
                &KnifePathControl::sltChangePathName);
    }
    m_pathDialog->setPathInfo(record);
    m_pathDialog->setFixedWidth(kSidePanelWidth);
    m_pathDialog->show();
    m_sidePanel->setCurrentWidget(m_dialogHost);
}

void CutterPathDesignArea::sltBackToPathList(Paths *record)
{
    if (!m_sidePanel)
        return;
    m_sidePanel->setCurrentWidget(m_pathControl);
    if (record)
        m_pathControl->sltUpdatePathListName();
}

std::int32_t CutterPathDesignArea::sltApplyPath(Paths *record)
{
    if (!record)
        return -1;
    m_pathControl->setNeedPreview(true);
    DesignAreaController *controller = DesignAreaController::instance();
    std::int32_t answer = -1;
    bool unsupported = false;
    switch (record->getType()) {
    case PathType::kPocket2D:
        answer = controller->assemblePocket2DJob(static_cast<Pocket2DPath &>(*record));
        break;
    case PathType::kContour2D:
        answer = controller->assembleContour2DJob(static_cast<Contour2DPath &>(*record));
        break;
    case PathType::kDrill2D:
        answer = controller->assembleDrill2DJob(static_cast<Drill2DPath &>(*record));
        break;
    case PathType::kLaserImage:
        answer = controller->assembleLaserImageJob(static_cast<LaserImagePath &>(*record));
        break;
    case PathType::kLaserVector:
        answer = controller->assembleLaserVectorJob(static_cast<LaserVectorPath &>(*record));
        break;
    case PathType::kPocket3D:
        answer = controller->assemblePocket3DJob(static_cast<Pocket3DPath &>(*record));
        break;
    case PathType::kContour3D:
        answer = controller->assembleContour3DJob(static_cast<Contour3DPath &>(*record));
        break;
    case PathType::kThread2D:
        answer = controller->assembleThread2DJob(static_cast<Thread2DPath &>(*record));
        break;
    case PathType::kDrill3D:
        answer = controller->assembleDrill3DJob(static_cast<Drill3DPath &>(*record));
        break;
    case PathType::kThread3D:
        answer = controller->assembleThread3DJob(static_cast<Thread3DPath &>(*record));
        break;
    case PathType::kChamfer2D:
        answer = controller->assembleChamfer2DJob(static_cast<Chamfer2DPath &>(*record));
        break;
    case PathType::kChamfer3D: {
        std::vector<Mesh *> outlines;
        answer = controller->assembleChamfer3DJob(static_cast<Chamfer3DPath &>(*record), outlines);
        break;
    }
    case PathType::kVTool:
        answer = controller->assembleVToolJob(static_cast<VToolPath &>(*record));
        break;
    case PathType::kRelief3D:
        answer = controller->assembleRelief3DJob(static_cast<Relief3DPath &>(*record));
        break;
    case PathType::kRotationRelief:
        answer = controller->assembleRotationReliefJob(static_cast<RotationReliefPath &>(*record));
        break;
    case PathType::kTangentialCut:
        answer = controller->assembleTangentialCutJob(static_cast<TangentialCutPath &>(*record));
        break;
    case PathType::kVCarve:
        // No job builder carves these yet: the record is kept, the user is told.
        unsupported = true;
        break;
    default:
        break;
    }
    const int state = answer == 0 ? 1 : 2;
    m_pathControl->updatePathState(record->getId(), state);
    record->setPathState(state);
    ProjectManager::instance()->setProjectModified(true);
    if (answer != 0) {
        QString text = unsupported
                           ? tr("Generating V-carve toolpaths is not supported yet.")
                           : DesignAreaController::jobResultMessage(record->getType(), answer);
        if (text.isEmpty())
            text = tr("The toolpath could not be generated.");
        if (showWarning)
            showWarning(tr("Tips"), text);
        else
            SectionModals::warn(this, tr("Tips"), text);
    }
    return answer;
}

void CutterPathDesignArea::sltDeleteToolPath(const std::string &strPathID)
{
    DesignItem *item = ProjectManager::instance()->currentDesignItem();
    if (!item)
        return;
    QList<Paths *> list = item->getPathList();
    for (Paths *record : list) {
        if (!record || record->getId() != strPathID)
            continue;
        if (m_pathDialog && m_pathDialog->pathInfo() == record)
            sltBackToPathList(nullptr);
        DesignAreaController::instance()->removeOperationMeshes(record);
        if (ProjectManager::instance()->currentPath() == record)
            ProjectManager::instance()->setCurrentPath(nullptr);
        list.removeOne(record);
        item->setPathList(list);
        delete record;
        return;
    }
}
