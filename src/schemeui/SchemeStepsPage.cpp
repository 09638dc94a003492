/*
 * Holds the scheme steps in an inner stack, itself one page of the work area's side panel, and
 * walks them with two buttons. Going forward first runs the checks of the shown page; on the last
 * page the other steps are checked again, all are saved and the operations are generated, with
 * sigStepsFinished sent only when that succeeds. Each page change is noted in the project, where
 * index 0 means the set-up page, so a step's number there is one above its index in the stack. The
 * menu list of the area follows whichever page the side panel shows.
 */
#include "SchemeStepsPage.h"

#include "Relief4DSchemeWgt.h"
#include "SchemeSession.h"
#include "SchemeStepWidget.h"

#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <sections/SectionModals.h>
#include <workarea/CutterPathDesignArea.h>

#include <QPointer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The constructor sets this object name, and of() and existing() search by it. If the two
// differed, of() would add another page on each call.
constexpr char kPageName[] = "pageSchemeSteps";

// Ids of the 3D milling pages as project files store them.
constexpr char kSetUpPageId[] = "setup";
// These strings are compared with the ids read back from a project. Changing one makes
// indexOfPageId answer -1 for projects that stored the old text.
constexpr char kThreadPageId[] = "thread3d";
constexpr char kDrillPageId[] = "drill3d";
constexpr char kRoughPocketPageId[] = "pocket3d_rough";
constexpr char kFinePocketPageId[] = "pocket3d_fine";
constexpr char kContourPageId[] = "contour3d";

// Pocket steps share one type and are told apart by isFinishing(). A null step, which step() gives
// for a page that is not a SchemeStepWidget, and a type not listed here both yield an empty id.
QString stepPageId(const SchemeStepWidget *step)
{
    if (!step)
        return {};
    switch (step->stepType()) {
    case PathType::kThread3D:
        return QLatin1String(kThreadPageId);
    case PathType::kDrill3D:
        return QLatin1String(kDrillPageId);
    case PathType::kPocket3D:
        return QLatin1String(step->isFinishing() ? kFinePocketPageId : kRoughPocketPageId);
    case PathType::kContour3D:
        return QLatin1String(kContourPageId);
    default:
        return {};
    }
}

} // namespace

// Built without a parent: of() places the page in the side panel, and that gives it its parent.
SchemeStepsPage::SchemeStepsPage(ProjectManager &project, CutterPathDesignArea *area)
    : m_project(project), m_area(area)
{
    setObjectName(QLatin1String(kPageName));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackSchemeSteps"));
    column->addWidget(m_stack, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 8);
    btnPrevious = new QPushButton(tr("Previous"), this);
    btnPrevious->setObjectName(QStringLiteral("btnSchemeStepPrevious"));
    btnPrevious->setMinimumHeight(32);
    btnNext = new QPushButton(tr("Next"), this);
    btnNext->setObjectName(QStringLiteral("btnSchemeStepNext"));
    btnNext->setMinimumHeight(32);
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    column->addLayout(buttons);
    connect(btnNext, &QPushButton::clicked, this, &SchemeStepsPage::goNext);
    connect(btnPrevious, &QPushButton::clicked, this, &SchemeStepsPage::goPrevious);
}

// Null when there is no area or its side panel is not a QStackedWidget. When the page already
// exists it is returned as it is, and `project` is not looked at.
SchemeStepsPage *SchemeStepsPage::of(ProjectManager &project, CutterPathDesignArea *area)
{
    auto *panel = area ? qobject_cast<QStackedWidget *>(area->sidePanel()) : nullptr;
    if (!panel)
        return nullptr;
    if (auto *page = panel->findChild<SchemeStepsPage *>(QLatin1String(kPageName)))
        return page;
    auto *page = new SchemeStepsPage(project, area);
    // Adding the page makes the panel its parent, which showFirstStep, showStepAt and
    // followShownPage rely on when they cast parentWidget() back to the panel.
    panel->addWidget(page);
    // Other code can switch the panel too, and the menu list has to follow then as well.
    connect(panel, &QStackedWidget::currentChanged, page, &SchemeStepsPage::followShownPage);
    return page;
}

SchemeStepsPage *SchemeStepsPage::existing(CutterPathDesignArea *area)
{
    auto *panel = area ? qobject_cast<QStackedWidget *>(area->sidePanel()) : nullptr;
    return panel ? panel->findChild<SchemeStepsPage *>(QLatin1String(kPageName)) : nullptr;
}

SchemeStepWidget *SchemeStepsPage::addStep(const SchemeStepConfig &config)
{
    auto *step = new SchemeStepWidget(m_project, config, m_stack);
    m_stack->addWidget(step);
    return step;
}

// Null, or a page already in the stack, is ignored, so a repeated call does no harm.
void SchemeStepsPage::addPage(QWidget *page)
{
    if (page && m_stack->indexOf(page) < 0)
        m_stack->addWidget(page);
}

void SchemeStepsPage::clearSteps()
{
    // removeWidget only takes a page out of the stack, so it is deleted by hand. Index 0 is taken
    // each time because the rest move down. The pages are gone at once, and pointers obtained from
    // step() must not be used afterwards.
    while (m_stack->count() > 0) {
        QWidget *w = m_stack->widget(0);
        m_stack->removeWidget(w);
        delete w;
    }
}

// Empties the stack into a list, adds `order` back, then drops what was left out. With pages A, B,
// C and the order C, A, the stack ends as C, A and B is deleted. The first page added becomes the
// current one, whatever was shown before.
void SchemeStepsPage::arrangeSteps(const QList<SchemeStepWidget *> &order)
{
    // Taking out and adding pages moves the current index, and each move would otherwise send
    // currentChanged for a half-built stack.
    const QSignalBlocker quiet(m_stack);
    QList<QWidget *> pages;
    while (m_stack->count() > 0) {
        pages << m_stack->widget(0);
        m_stack->removeWidget(pages.last());
    }
    for (SchemeStepWidget *page : order)
        m_stack->addWidget(page);
    // A page that is not a SchemeStepWidget casts to null and is not found in `order`, so a page
    // taken in by addPage is dropped here too. deleteLater keeps the pages alive until control
    // returns to the event loop.
    for (QWidget *page : pages)
        if (!order.contains(qobject_cast<SchemeStepWidget *>(page)))
            page->deleteLater();
}

int SchemeStepsPage::stepCount() const
{
    return m_stack->count();
}

// Null for an index out of range and also for a page that is not a SchemeStepWidget, so callers
// looping over the stack test each result.
SchemeStepWidget *SchemeStepsPage::step(int index) const
{
    return qobject_cast<SchemeStepWidget *>(m_stack->widget(index));
}

SchemeStepWidget *SchemeStepsPage::currentStep() const
{
    return qobject_cast<SchemeStepWidget *>(m_stack->currentWidget());
}

bool SchemeStepsPage::showFirstStep()
{
    if (m_stack->count() == 0)
        return false;
    // All steps get their items prepared before the first one shows, not just the visible one.
    // showStepAt does not do this.
    for (int i = 0; i < m_stack->count(); ++i)
        if (SchemeStepWidget *s = step(i))
            s->prepareItems();
    showStep(0);
    if (auto *panel = qobject_cast<QStackedWidget *>(parentWidget()))
        panel->setCurrentWidget(this);
    // Called directly because the panel sends currentChanged only on a real change, and this page
    // may already be the shown one.
    followShownPage();
    return true;
}

void SchemeStepsPage::showStepAt(int index)
{
    if (index < 0 || index >= m_stack->count())
        return;
    showStep(index);
    if (auto *panel = qobject_cast<QStackedWidget *>(parentWidget()))
        panel->setCurrentWidget(this);
    followShownPage();
}

void SchemeStepsPage::showStep(int index)
{
    // The rings a page showed belong to that page.
    if (m_area)
        m_area->clearSchemeContourPreviews();
    m_stack->setCurrentIndex(index);
    // The page a reopened project returns to: 0 is the set-up page, the steps follow it.
    rememberShownPage(m_project, this, index + 1);
    // On the last page the same button starts the generation: with three pages, index 2 gives 3 <
    // 3, which is false, and the text becomes "Generate Path".
    btnNext->setText(index + 1 < m_stack->count() ? tr("Next") : tr("Generate Path"));
    if (SchemeStepWidget *shown = currentStep())
        shown->pulseStepImage();
}

void SchemeStepsPage::followShownPage()
{
    auto *panel = qobject_cast<QStackedWidget *>(parentWidget());
    if (!m_area || !panel)
        return;
    // On a board's pages neither branch applies, so the menu list stays as it was. Leaving this
    // page for another turns the list on again whatever the scheme, if it was off.
    const bool board = m_project.projectData().emSchemeType == SchemePCB;
    if (panel->currentWidget() == this && !board)
        m_area->sltEnableMenuList(false);
    else if (panel->currentWidget() != this && !m_area->isMenuListEnabled())
        m_area->sltEnableMenuList(true);
}

QString SchemeStepsPage::pageIdAt(int pageIndex) const
{
    if (pageIndex == 0)
        return QLatin1String(kSetUpPageId);
    // Page numbers run one ahead of the stack: with three steps, pages 1 to 3 are valid and page 3
    // is step(2).
    if (pageIndex < 1 || pageIndex > m_stack->count())
        return {};
    return stepPageId(step(pageIndex - 1));
}

int SchemeStepsPage::indexOfPageId(const QString &id) const
{
    // Pages without an id give an empty string, so an empty id would otherwise match the first of
    // them.
    if (id.isEmpty())
        return -1;
    if (id == QLatin1String(kSetUpPageId))
        return 0;
    for (int i = 1; i <= m_stack->count(); ++i)
        if (pageIdAt(i) == id)
            return i;
    return -1;
}

void SchemeStepsPage::rememberShownPage(ProjectManager &project, const SchemeStepsPage *steps,
                                        int pageIndex)
{
    ProjectData &data = project.projectData();
    data.nSchemePageIndex = pageIndex;
    // The index is stored for every scheme, the id only for 3D milling. Clearing it otherwise
    // keeps an id from an earlier scheme from staying in the project.
    if (data.emSchemeType != Scheme3DCNC)
        data.strCNC3DSchemePageId.clear();
    else if (pageIndex == 0)
        data.strCNC3DSchemePageId = QLatin1String(kSetUpPageId);
    else
        data.strCNC3DSchemePageId = steps ? steps->pageIdAt(pageIndex) : QString();
}

void SchemeStepsPage::saveAllSteps()
{
    for (int i = 0; i < m_stack->count(); ++i)
        if (SchemeStepWidget *s = step(i))
            s->saveToProject();
}

// True for any page other than the four-axis relief one, so goNext can ask without knowing what is
// shown. Only the first thing lacking is reported.
bool SchemeStepsPage::checkReliefPage()
{
    auto *relief = qobject_cast<Relief4DSchemeWgt *>(m_stack->currentWidget());
    if (!relief)
        return true;
    if (!relief->hasRoughingTools()) {
        SectionModals::warn(this, tr("Warning"),
                            tr("At least one roughing tool is required before generating "
                               "toolpaths.\nPlease calculate roughing tools on the scheme page "
                               "first."));
        return false;
    }
    if (!relief->hasChosenObjects()) {
        SectionModals::warn(this, tr("Warning"),
                            tr("Please select objects before generating toolpaths."));
        return false;
    }
    return true;
}

// Each failed check returns before the stack moves or the generation starts, so the user stays on
// the page that needs attention. `shown` is null on the four-axis relief page, which is why the
// later step checks all test it.
void SchemeStepsPage::goNext()
{
    if (!checkReliefPage())
        return;
    SchemeStepWidget *shown = currentStep();
    if (shown && !shown->checkItemsBeforeNext(this))
        return;
    if (shown && shown->schemeKind() == Scheme3DCNC) {
        QString message;
        if (!shown->checkItemInputs(&message)) {
            SectionModals::warn(this, tr("Tip"),
                                message.isEmpty()
                                    ? tr("Unable to generate the toolpath. Please check the required inputs.")
                                    : message);
            return;
        }
        if (!shown->confirmFinishingCoverage(this))
            return;
    }
    if (shown && shown->schemeKind() == Scheme3DRelief && !shown->allItemsHaveTools()) {
        SectionModals::warn(this, tr("Warning"),
                            tr("At least one tool is required before proceeding.\nPlease calculate tools "
                               "on the current scheme page first."));
        return;
    }
    // A 3D milling step is written at once: the drilling step leaves out the holes the
    // thread step before it took.
    if (shown && shown->schemeKind() == Scheme3DCNC)
        shown->saveToProject();
    const int index = m_stack->currentIndex();
    if (index + 1 < m_stack->count()) {
        showStep(index + 1);
        // The page the project is on is part of it.
        m_project.setProjectModified(true);
        return;
    }
    // Every step is checked again: an earlier one may have changed since it was left.
    for (int i = 0; i < m_stack->count(); ++i) {
        // The shown step passed this check at the top and is not asked twice. The first other step
        // that fails is brought up, and nothing is generated.
        SchemeStepWidget *s = step(i);
        if (s && s != shown && !s->checkItemsBeforeNext(this)) {
            showStep(i);
            return;
        }
    }
    saveAllSteps();
    if (m_area)
        m_area->clearSchemeContourPreviews();
    if (SchemeSession *session = SchemeSession::of(m_area)) {
        // The steps are finished once the run's last item has ended, and only when it made
        // them all.
        const QPointer<SchemeStepsPage> self(this);
        // The result arrives through a callback, possibly after this page has been deleted. The
        // QPointer then reads null and no signal is sent. The return below keeps sigStepsFinished
        // from going out early.
        session->generateOperations([self](bool generated) {
            if (generated && self)
                emit self->sigStepsFinished();
        });
        return;
    }
    if (m_area)
        m_area->sltBackToPathList(nullptr);
    emit sigStepsFinished();
}

void SchemeStepsPage::goPrevious()
{
    // The supports are sized from the stock the set-up page may change: they are made again,
    // from the new stock, when the set-up page leads back here.
    if (qobject_cast<Relief4DSchemeWgt *>(m_stack->currentWidget())) {
        Relief4DSchemeInfo &scheme = m_project.projectData().relief4DScheme;
        scheme.dDiameter1 = 0.0;
        scheme.dDiameter2 = 0.0;
        scheme.dLength = 0.0;
        if (m_area)
            m_area->removeSupportBodies();
    }
    // With the first page shown, or an empty stack where the index is -1, there is nothing to step
    // back to and the set-up page is asked for.
    const int index = m_stack->currentIndex();
    if (index > 0)
        showStep(index - 1);
    else
        emit sigBackToSetUp();
}
