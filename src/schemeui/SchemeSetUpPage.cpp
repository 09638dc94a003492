#include "SchemeSetUpPage.h"

#include "internal/ProjectBasicInfoLabelsWgt.h"
#include "ProjectBasicInfoWidget.h"
#include "SchemeSession.h"
#include "SchemeStepsPage.h"

#include <widgets/CustomFileDragWidget.h>

#include <operations/KnifePathControl.h>
#include <project/MaterialStockSize.h>
#include <project/ProjectDefaultConfig.h>
#include <project/ProjectManager.h>
#include <sections/SectionModals.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/board/PCBWorkflowController.h>

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace {
constexpr char kPageName[] = "pageSchemeSetUp";
} // namespace

SchemeSetUpPage::SchemeSetUpPage(ProjectManager &project, CutterPathDesignArea *area)
    : m_project(project), m_area(area)
{
    setObjectName(QLatin1String(kPageName));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    pageStockWgt = new ProjectBasicInfoWidget(m_project, this);
    pageStockWgt->setObjectName(QStringLiteral("pageStockWgt"));
    column->addWidget(pageStockWgt, 1);
    btnNext = new QPushButton(tr("Next"), this);
    btnNext->setObjectName(QStringLiteral("btnSetUpNext"));
    btnNext->setMinimumHeight(32);
    column->addWidget(btnNext);
    connect(btnNext, &QPushButton::clicked, this, &SchemeSetUpPage::finishSetUp);
    connect(
        pageStockWgt, &ProjectBasicInfoWidget::sigStockSizeChanged, this,
        [this](double length, double width, double height, double diameter, StockShapeType shape) {
            storeStockSize(length, width, height, diameter, shape);
        });
    connect(pageStockWgt, &ProjectBasicInfoWidget::sigFilterStrings, area,
            &CutterPathDesignArea::sltFilterStrings);
    // Before the align or autoscale that follows it: they work on the selection it makes.
    connect(pageStockWgt, &ProjectBasicInfoWidget::sigSetAnchorMode, area,
            &CutterPathDesignArea::sltSelectAndSetAnchorMode);
    connect(pageStockWgt, &ProjectBasicInfoWidget::sigAutoscale, area,
            &CutterPathDesignArea::sltAutoscaleModelsToStock);
    connect(pageStockWgt, &ProjectBasicInfoWidget::sig3DReliefSchemeAlign, area,
            &CutterPathDesignArea::slt3DReliefSchemeAlign);
    // The drop area takes the kinds of file the main window's chosen mode works with.
    const QPointer<ProjectBasicInfoWidget> form = pageStockWgt;
    area->setUpModeChosen = [form](int code) {
        if (form)
            form->fileDropArea()->setFileType(code);
    };
    pageStockWgt->fileDropArea()->setFileType(area->currentSetUpModeCode());

    m_summary = new ProjectBasicInfoLabelsWgt;
    if (KnifePathControl *list = area->pathControl()) {
        // The summary heads the operations list.
        if (auto *layout = qobject_cast<QBoxLayout *>(list->layout()))
            layout->insertWidget(0, m_summary);
        else
            m_summary->setParent(list);
    } else {
        m_summary->setParent(this);
        m_summary->hide();
    }
    connect(m_summary, &ProjectBasicInfoLabelsWgt::sigProjectBasicInfoLabelsWgtBack, this,
            &SchemeSetUpPage::showForProject);
    // The summary reads the project each time it shows: a reopened project, a grown board
    // stock or a run that made the project a custom one all reach the list without this page.
    m_summary->installEventFilter(this);
    if (m_project.isProjectOpen())
        fillProjectLabels(m_project, m_summary);
    if (PCBWorkflowController *pcb = area->pcbBridge().pcbWorkflowController()) {
        // A board larger than the stock gets a block of the user's own size that holds it.
        connect(pcb, &PCBWorkflowController::sigStockTooSmall, this,
                [this](double length, double width) {
                    StockInfo &stock = m_project.projectData().stStockInfo;
                    stock.materialspec = MaterialStockSize::other();
                    // The blank keeps its thickness; a bar without one is as thick as it is wide.
                    const double height = stock.height > 0 ? stock.height : stock.diameter;
                    storeStockSize(length, width, height, stock.diameter, StockBlock);
                    pageStockWgt->loadProjectInfo();
                });
        // Next on a board's last page runs the scheme.
        connect(pcb, &PCBWorkflowController::sigGenerateRequested, this, [this, pcb] {
            // What the strategy pages hold is the plan the run builds.
            pcb->commitStrategyPages();
            if (SchemeSession *session = SchemeSession::of(m_area))
                session->generateOperations();
        });
    }
}

bool SchemeSetUpPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_summary && event->type() == QEvent::Show && m_project.isProjectOpen())
        fillProjectLabels(m_project, m_summary);
    return QWidget::eventFilter(watched, event);
}

SchemeSetUpPage *SchemeSetUpPage::of(ProjectManager &project, CutterPathDesignArea *area)
{
    auto *panel = area ? qobject_cast<QStackedWidget *>(area->sidePanel()) : nullptr;
    if (!panel)
        return nullptr;
    if (auto *page = panel->findChild<SchemeSetUpPage *>(QLatin1String(kPageName)))
        return page;
    auto *page = new SchemeSetUpPage(project, area);
    panel->addWidget(page);
    return page;
}

SchemeSetUpPage *SchemeSetUpPage::existing(CutterPathDesignArea *area)
{
    auto *panel = area ? qobject_cast<QStackedWidget *>(area->sidePanel()) : nullptr;
    return panel ? panel->findChild<SchemeSetUpPage *>(QLatin1String(kPageName)) : nullptr;
}

void SchemeSetUpPage::showForProject()
{
    SchemeStepsPage::rememberShownPage(m_project, SchemeStepsPage::existing(m_area), 0);
    ProjectData &project = m_project.projectData();
    if (project.emSchemeType == SchemePCB)
        project.pcbProject.currentWizardPageId = QStringLiteral("setup");
    pageStockWgt->loadProjectInfo();
    // Loading may complete the stock from its material: the scene shows the stock the form does.
    if (m_area)
        m_area->applyStockToScene();
    pageStockWgt->applyPageLayout();
    pageStockWgt->setSectionsExpanded(true);
    if (auto *panel = qobject_cast<QStackedWidget *>(parentWidget()))
        panel->setCurrentWidget(this);
}

void SchemeSetUpPage::finishSetUp()
{
    // The custom kinds may start from an empty workspace; the guided ones plan on a model.
    SchemeSession *session = SchemeSession::of(m_area);
    if (session && session->kind() != SchemeCustom3D && session->kind() != SchemeCustom4D &&
        !session->workspaceHoldsModel()) {
        SectionModals::warn(this, tr("Tip"),
                            tr("The workspace is empty. Please load a model before proceeding."));
        return;
    }
    // What the user set up here is where the next project of this kind starts.
    ProjectDefaultConfig::instance().saveFrom(m_project.projectData());
    m_project.setProjectModified(true);
    fillProjectLabels(m_project, m_summary);
    if (session) {
        session->recordModelInfo();
        session->addStepsAfterSetUp();
        // The rotary supports follow the stock just set.
        if (session->kind() == Scheme4DRelief)
            m_area->updateFourAxisSupports();
    }
    // A board goes on through its own pages.
    if (m_area->pcbBridge().showPcbSchemePages(this, [this] { showForProject(); }))
        return;
    // The scheme's steps come next when the project kind has any.
    if (SchemeStepsPage *steps = SchemeStepsPage::existing(m_area)) {
        connect(steps, &SchemeStepsPage::sigBackToSetUp, this, &SchemeSetUpPage::showForProject,
                Qt::UniqueConnection);
        if (steps->showFirstStep())
            return;
    }
    m_area->sltBackToPathList(nullptr);
}

void SchemeSetUpPage::storeStockSize(double length, double width, double height, double diameter,
                                     int shape)
{
    // The work area takes it into the scene and the operations as well.
    if (m_area) {
        m_area->sltStockSizeChanged(length, width, height, diameter, shape);
        return;
    }
    StockInfo &stock = m_project.projectData().stStockInfo;
    stock.length = length;
    stock.width = width;
    stock.height = height;
    stock.diameter = diameter;
    stock.StockShape = shape;
}
