/*
 * Builds the form of a 2D thread step and keeps its two tools, the thread tool and the one that
 * opens the pilot hole, in line with the selection, the depths and the switches. Slots lead to
 * updateThreadTool and updatePilotTool, which build a request from the widgets and stored
 * measurements, ask SchemeToolAdvisor and fill the combos. The thread tool goes first, because the
 * pilot diameter is read from it. m_loading holds the slots back while initialise sets the
 * widgets, and m_pendingRefresh marks a refresh still owed. setSchemeInfo and schemeInfo carry the
 * state in and out.
 */
#include "internal/Thread2DSchemeItemWgt.h"

#include "ObjectChooserRow.h"
#include "SchemeToolAdvisor.h"
#include "internal/SchemeItemParts.h"

#include <operations/CutterCmbWgt.h>
#include <operations/PathControlHeaderWgt.h>
#include <project/ProjectManager.h>
#include <toolrecui/ToolComboFill.h>
#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Values of keepChoice. Replace takes what the advisor recommends and is used after the user
// changes something; Keep holds on to the tool the item already has and is used for restoring and
// for outside refreshes.
constexpr int kThreadReplace = 0;
constexpr int kThreadKeep = 1;

QLabel *fixedLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setFixedHeight(18);
    return label;
}

} // namespace

// Creates the widgets first, then the connections, and only then calls initialise. The slots are
// therefore live while the first values are set, and m_loading keeps them from asking for tools.
Thread2DSchemeItemWgt::Thread2DSchemeItemWgt(ProjectManager &project, const QString &title,
                                             const int &count, const std::vector<std::string> &ids,
                                             const QList<Tool> &tools, QWidget *parent)
    : SchemeItemFrame(project, parent)
{
    setObjectName(QStringLiteral("Thread2DSchemeItemWgt"));
    resize(284, 379);
    setMinimumWidth(284);
    m_bodyLayout = makeBody(&m_body, QStringLiteral("verticalLayout_1"));
    m_bodyLayout->setAlignment(Qt::AlignTop);
    lineEdit_start_depth = new UnitDoubleSpinBox;
    lineEdit_start_depth->setObjectName(QStringLiteral("lineEdit_start_depth"));
    m_bodyLayout->addWidget(schemeui_internal::labelledField(
        QStringLiteral("wgt_start_depth"), QStringLiteral("label_start_depth"),
        tr("Thread start depth"), lineEdit_start_depth));
    lineEdit_end_depth = new UnitDoubleSpinBox;
    lineEdit_end_depth->setObjectName(QStringLiteral("lineEdit_end_depth"));
    m_bodyLayout->addWidget(schemeui_internal::labelledField(
        QStringLiteral("wgt_end_depth"), QStringLiteral("label_end_depth"), tr("Thread end depth"),
        lineEdit_end_depth));
    comboBox_threadType = new CusComboBox;
    comboBox_threadType->setObjectName(QStringLiteral("comboBox_threadType"));
    // The order of the two entries matters: index 0 is read as internal by schemeInfo,
    // pilotPathActive, buildRecommendInput and sltInside.
    comboBox_threadType->addItem(tr("Internal"));
    comboBox_threadType->addItem(tr("External"));
    m_bodyLayout->addWidget(schemeui_internal::labelledField(
        QStringLiteral("wgt_thread_tye"), QStringLiteral("label_3"), tr("Thread type"),
        comboBox_threadType));
    btn_RecommendThreadTool = new QPushButton(tr("Recommended tools"));
    btn_RecommendThreadTool->setObjectName(QStringLiteral("btn_RecommendThreadTool"));
    btn_RecommendThreadTool->setFixedHeight(32);
    m_bodyLayout->addWidget(btn_RecommendThreadTool);
    widget_cutterCmbWgt = new CutterCmbWgt;
    widget_cutterCmbWgt->setObjectName(QStringLiteral("widget_cutterCmbWgt"));
    m_bodyLayout->addWidget(schemeui_internal::labelledField(
        QStringLiteral("wgt_thread_specifications"), QStringLiteral("label_cutterCmbWgt"),
        tr("Threaded Knife Specifications"), widget_cutterCmbWgt));
    auto *pilotRow = new QWidget;
    pilotRow->setObjectName(QStringLiteral("wgt_pilot_hole_dia"));
    auto *pilotLayout = new QHBoxLayout(pilotRow);
    pilotLayout->setContentsMargins(0, 0, 0, 0);
    pilotLayout->addWidget(fixedLabel(QStringLiteral("label_5"), tr("Pilot hole diameter:")));
    // Shown only until initialise runs at the end of the constructor, which always ends up in
    // showPilotDiameter.
    label_diameter = new QLabel(tr("0 mm"));
    label_diameter->setObjectName(QStringLiteral("label_diameter"));
    label_diameter->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_diameter->setMinimumHeight(20);
    pilotLayout->addWidget(label_diameter, 1);
    m_bodyLayout->addWidget(pilotRow);
    auto *pathRow = new QWidget;
    pathRow->setObjectName(QStringLiteral("wgt_set_drill_path"));
    auto *pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    label_SetPath = fixedLabel(QStringLiteral("label_SetPath"), tr("Set the drilling path"));
    pathLayout->addWidget(label_SetPath, 1);
    chkSwitch_SetPath = new QCheckBox;
    chkSwitch_SetPath->setObjectName(QStringLiteral("chkSwitch_SetPath"));
    pathLayout->addWidget(chkSwitch_SetPath);
    m_bodyLayout->addWidget(pathRow);
    widget_setDrill = new QWidget;
    widget_setDrill->setObjectName(QStringLiteral("widget_setDrill"));
    auto *drillLayout = new QVBoxLayout(widget_setDrill);
    drillLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    drillLayout->setContentsMargins(16, 8, 16, 8);
    drillLayout->setAlignment(Qt::AlignTop);
    drillLayout->addWidget(fixedLabel(QStringLiteral("label_6"), tr("Select the drilling method")));
    auto *methods = new QWidget;
    methods->setObjectName(QStringLiteral("wgt_drill_method"));
    auto *methodsLayout = new QHBoxLayout(methods);
    methodsLayout->setContentsMargins(0, 0, 0, 0);
    radioButton_MillingCuts = new QRadioButton(tr("Milling Cuts"));
    radioButton_MillingCuts->setObjectName(QStringLiteral("radioButton_MillingCuts"));
    radioButton_DrillBit = new QRadioButton(tr("Drill bit"));
    radioButton_DrillBit->setObjectName(QStringLiteral("radioButton_DrillBit"));
    // Both buttons end up under the same parent, which makes them exclusive: checking one clears
    // the other. That is why reading radioButton_MillingCuts alone is enough to know the method.
    methodsLayout->addWidget(radioButton_MillingCuts);
    methodsLayout->addWidget(radioButton_DrillBit);
    drillLayout->addWidget(methods);
    btn_RecommendTool = new QPushButton(tr("Recommended tools"));
    btn_RecommendTool->setObjectName(QStringLiteral("btn_RecommendTool"));
    btn_RecommendTool->setFixedHeight(32);
    drillLayout->addWidget(btn_RecommendTool);
    widget_tool = new CutterCmbWgt;
    widget_tool->setObjectName(QStringLiteral("widget_tool"));
    widget_tool->setFixedHeight(38);
    drillLayout->addWidget(widget_tool);
    m_bodyLayout->addWidget(widget_setDrill);
    scrollArea = schemeui_internal::scrollingBody(
        m_body, QStringLiteral("scrollAreaWidgetContents_3"), QStringLiteral("verticalLayout_6"),
        &scrollAreaWidgetContents_3);
    // The fixed vertical policy keeps the layout from stretching the area; its height is fitted by
    // updateHeight.
    scrollArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    buildFrame(scrollArea, m_bodyLayout);

    for (CutterCmbWgt *combo : {widget_cutterCmbWgt, widget_tool}) {
        combo->setDeleteVisible(false);
        combo->setShowCheckVisible(false);
    }
    setItemTitle(title);
    strItemName = title;
    lineEdit_start_depth->setDecimals(3);
    lineEdit_end_depth->setDecimals(3);

    setupConnections();
    // The first callback handles a finished choice, the second a cleared one. Clearing drops all
    // measurements of the old selection, since buildRecommendInput would otherwise send them with
    // the next request.
    handleChoiceEvents([this](bool contour) { sltOnChooseObjEnded(contour); }, [this] {
        m_minDiameter = 0.0;
        m_minCornerRadius = kSchemeNoValue;
        m_minLineSpacing = kSchemeNoValue;
        m_diameters.clear();
        m_nonCircle = false;
        // With both combos blocked, emptying them does not run the sigCutterChanged handlers
        // below, which could start a recommendation halfway through the clearing.
        const QSignalBlocker a(widget_cutterCmbWgt);
        const QSignalBlocker b(widget_tool);
        clearThreadSlot();
        showPilotDiameter(noTool());
        clearPilotSlot();
        emit sigClearChooseObj();
    });
    connect(widget_cutterCmbWgt, &CutterCmbWgt::sigCutterChanged, this, [this](Tool tool) {
        // Stored before the pilot update, because buildRecommendInput takes the pilot diameter
        // from m_threadTool and not from the combo.
        m_threadTool = tool;
        showPilotDiameter(tool);
        if (!toolHasName(tool)) {
            clearPilotSlot();
        } else if (!m_loading && pilotPathActive()) {
            // The old pilot tool was chosen for another thread tool's diameter, so it is dropped
            // before a new one is looked up.
            clearPilotSlot();
            updatePilotTool(kThreadReplace, SchemeToolAdvisor::kNotifyInteractive);
        }
    });
    connect(widget_tool, &CutterCmbWgt::sigCutterChanged, this,
            [this](Tool tool) { m_pilotTool = tool; });
    const auto depthChanged = [this] {
        // Set before the m_loading test, so a change that arrives during loading is remembered
        // even though nothing is recommended yet.
        m_pendingRefresh = true;
        if (!m_loading) {
            refreshBoth(kThreadReplace, SchemeToolAdvisor::kNotifyInteractive);
        }
    };
    // Taken once editing ends: one recommendation per edit, not one per keystroke.
    connect(lineEdit_start_depth, &UnitDoubleSpinBox::editingFinished, this,
            depthChanged);
    connect(lineEdit_end_depth, &UnitDoubleSpinBox::editingFinished, this,
            depthChanged);
    connect(comboBox_threadType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Thread2DSchemeItemWgt::sltInside);
    connect(chkSwitch_SetPath, &QCheckBox::toggled, this,
            &Thread2DSchemeItemWgt::sltSetUpToolPath);
    // Uses clicked, which fires for the user only. The setChecked calls in initialise and
    // updatePilotTool therefore do not start sltSetOpeningMethod.
    connect(radioButton_MillingCuts, &QRadioButton::clicked, this,
            &Thread2DSchemeItemWgt::sltSetOpeningMethod);
    connect(radioButton_DrillBit, &QRadioButton::clicked, this,
            &Thread2DSchemeItemWgt::sltSetOpeningMethod);
    connect(btn_RecommendThreadTool, &QPushButton::clicked, this,
            &Thread2DSchemeItemWgt::on_btn_RecommendThreadTool_clicked);
    connect(btn_RecommendTool, &QPushButton::clicked, this,
            &Thread2DSchemeItemWgt::on_btn_RecommendTool_clicked);

    // A new item starts as an internal thread from depth 0 to 3, without tools, with the pilot
    // path off and the drill bit as method.
    initialise(count, ids, tools, 0.0, 3.0, true, noTool(), false, false, noTool());
    chooser()->setChooseMode(13);
}

Thread2DSchemeItemWgt::~Thread2DSchemeItemWgt()
{
    // The viewport belongs to the enclosing list, not to this item, so the filter installed in
    // showEvent is taken off here.
    if (m_viewport)
        m_viewport->removeEventFilter(this);
}

// Counterpart of setSchemeInfo. The tools come from what the combos show now, the measurements
// from the members. The full list of diameters and the non-circle flag are not part of the scheme.
Thread2DScheme Thread2DSchemeItemWgt::schemeInfo() const
{
    Thread2DScheme info;
    info.nSelectObjCount = chooser()->chosenCount();
    info.lstSelectMashID = chooser()->selectedObjectIds();
    info.lstTools = m_tools;
    info.startDepth = lineEdit_start_depth->value();
    info.endDepth = lineEdit_end_depth->value();
    info.inSide = comboBox_threadType->currentIndex() == 0;
    info.toolSelected = widget_cutterCmbWgt->currentCutter();
    info.isSetUpToolPath = chkSwitch_SetPath->isChecked();
    // True means milling, false means drilling, as initialise reads it back through its milling
    // argument.
    info.openingMethod = radioButton_MillingCuts->isChecked();
    info.toolSelectedDrill = widget_tool->currentCutter();
    info.sameDiameter = chooser()->sameDiameterChecked();
    info.minDiameter = m_minDiameter;
    info.minCornerRadius = m_minCornerRadius;
    info.minLineSpacing = m_minLineSpacing;
    return info;
}

void Thread2DSchemeItemWgt::setSchemeInfo(const Thread2DScheme &info)
{
    m_minDiameter = info.minDiameter;
    m_minCornerRadius = info.minCornerRadius;
    m_minLineSpacing = info.minLineSpacing;
    m_nonCircle = false;
    m_diameters.clear();
    // Only one diameter is stored, so the list is rebuilt from it: 5 gives the list {5}. With 0
    // the list stays empty, and updateThreadTool then keeps a named stored tool without asking the
    // advisor.
    if (m_minDiameter > 0.0)
        m_diameters = {m_minDiameter};
    initialise(info.nSelectObjCount, info.lstSelectMashID, info.lstTools, info.startDepth,
               info.endDepth, info.inSide, info.toolSelected, info.isSetUpToolPath,
               info.openingMethod, info.toolSelectedDrill);
    chooser()->setSameDiameter(info.sameDiameter);
}

void Thread2DSchemeItemWgt::initialise(const int &count, const std::vector<std::string> &ids,
                                       const QList<Tool> &tools, double startDepth,
                                       double endDepth, bool internal, const Tool &threadTool,
                                       bool drillingPath, bool milling, const Tool &pilotTool)
{
    // Until this is cleared, the slots fired by the setters below only update visibility and
    // flags; without it each setter could start an interactive recommendation on half-set values.
    m_loading = true;
    m_tools = tools;
    // Six significant digits without trailing zeros, so 3.0 is entered as "3".
    lineEdit_start_depth->setValueText(QString::number(startDepth, 'g', 6));
    lineEdit_end_depth->setValueText(QString::number(endDepth, 'g', 6));
    {
        const QSignalBlocker blocker(comboBox_threadType);
        comboBox_threadType->setCurrentIndex(internal ? 0 : 1);
    }
    // Called by hand because the combo's signal was blocked. It switches the pilot path off, so it
    // has to come before the next line, which sets the stored state.
    sltInside(internal ? 0 : 1);
    chkSwitch_SetPath->setChecked(internal && drillingPath);
    // toggled fires only on a change. When the switch was already in the wanted state no slot
    // runs, so the panel is set explicitly.
    widget_setDrill->setVisible(internal && drillingPath);
    chooser()->setChooseObjList(ids, count, true);
    // A tool without a name counts as no tool, which makes the calls below look for a
    // recommendation instead of keeping it.
    m_threadTool = toolHasName(threadTool) ? threadTool : noTool();
    m_pilotTool = toolHasName(pilotTool) ? pilotTool : noTool();
    if (milling)
        radioButton_MillingCuts->setChecked(true);
    else
        radioButton_DrillBit->setChecked(true);
    m_loading = false;
    m_pendingRefresh = true;
    // A stored tool is kept and a missing one is recommended, in both cases without a message. The
    // thread tool must be settled first, since updatePilotTool needs its drill diameter and clears
    // its slot when there is no named thread tool.
    updateThreadTool(toolHasName(m_threadTool) ? kThreadKeep : kThreadReplace, SchemeToolAdvisor::kNotifySilent);
    updatePilotTool(toolHasName(m_pilotTool) ? kThreadKeep : kThreadReplace, SchemeToolAdvisor::kNotifySilent);
    m_pendingRefresh = false;
    // A hidden item is laid out once its widgets have settled in the list.
    if (isVisible())
        updateHeight();
    else
        QTimer::singleShot(0, this, &Thread2DSchemeItemWgt::updateHeight);
}

// Keeps the chosen tools where it can but tells the user about failures. During loading it only
// leaves the flag, as initialise does its own update at the end.
void Thread2DSchemeItemWgt::refreshRecommendations()
{
    m_pendingRefresh = true;
    if (m_loading)
        return;
    refreshBoth(kThreadKeep, SchemeToolAdvisor::kNotifyInteractive);
}

void Thread2DSchemeItemWgt::refreshBoth(int keepChoice, int notifyMode)
{
    // Do not swap these two calls: the pilot request is built from the m_threadTool that the first
    // call leaves behind.
    updateThreadTool(keepChoice, notifyMode);
    updatePilotTool(keepChoice, notifyMode);
    m_pendingRefresh = false;
}

// An external thread has no pilot hole, so the switch alone does not decide.
bool Thread2DSchemeItemWgt::pilotPathActive() const
{
    return comboBox_threadType->currentIndex() == 0 && chkSwitch_SetPath->isChecked();
}

void Thread2DSchemeItemWgt::clearThreadSlot()
{
    clearToolCombo(widget_cutterCmbWgt, m_threadTool);
}

void Thread2DSchemeItemWgt::clearPilotSlot()
{
    clearToolCombo(widget_tool, m_pilotTool);
}

// Gathers the one request that serves both the thread tool and the pilot tool. It reads the
// widgets at the time of the call, so a request built before a switch or radio button changed is
// out of date.
ThreadToolRequest Thread2DSchemeItemWgt::buildRecommendInput() const
{
    const ProjectData &data = project().projectData();
    ThreadToolRequest request;
    request.name = QStringLiteral("2D Thread");
    request.materialId = data.stStockInfo.materialobj.materialId;
    request.chuckDiameters = data.lstClamDiameter;
    request.internalThread = comboBox_threadType->currentIndex() == 0;
    request.internalThreadMinor = request.internalThread;
    request.pilotPathOn = chkSwitch_SetPath->isChecked();
    request.millingOpening = radioButton_MillingCuts->isChecked();
    request.selectedHoleDiameter = m_minDiameter;
    request.holeDiameters = m_diameters;
    // Falls back to the single measured diameter when no list is there: with 5 and an empty list
    // the request carries {5}.
    if (request.holeDiameters.isEmpty() && m_minDiameter > 0.0)
        request.holeDiameters = {m_minDiameter};
    request.mixedSpecifications = m_nonCircle;
    request.selectionMeasureA = m_minCornerRadius;
    request.selectionMeasureB = m_minLineSpacing;
    // 0 stands for no thread tool; updatePilotTool returns before using it in that case.
    request.pilotDiameter = toolHasName(m_threadTool) ? m_threadTool.getDrillDiameter() : 0.0;
    // Only the distance counts: depths 2 and 10 give 8, and so do 10 and 2.
    request.machiningDepth = std::abs(lineEdit_end_depth->value() - lineEdit_start_depth->value());
    return request;
}

// Three outcomes: without objects everything is emptied, with measured holes the advisor is asked,
// and with objects but no measurement only an already chosen tool can stay.
void Thread2DSchemeItemWgt::updateThreadTool(int keepChoice, int notifyMode)
{
    if (!hasChosenObjects()) {
        clearThreadSlot();
        showPilotDiameter(noTool());
        // Without objects the pilot tool goes too, here rather than in updatePilotTool, which
        // returns early when the pilot path is off and would leave the old tool standing.
        clearPilotSlot();
        return;
    }
    const ThreadToolRequest request = buildRecommendInput();
    // Objects that are no circles also go to the advisor, even without any diameter, so that its
    // answer is reported instead of the slot being emptied silently.
    if (!request.holeDiameters.isEmpty() || request.mixedSpecifications) {
        SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
        const RecommendationResult result = advisor.recommendThreadTool(request);
        if (keepChoice == kThreadKeep)
            fillToolComboFromResultKeepingTool(widget_cutterCmbWgt, result, m_threadTool);
        else
            fillToolComboFromResult(widget_cutterCmbWgt, result, m_threadTool);
        advisor.reportResult(this, result, notifyMode);
        // Read after the fill, which was given m_threadTool to work on, so that the label matches
        // the tool now in the slot.
        showPilotDiameter(m_threadTool);
    } else if (keepChoice == kThreadKeep && toolHasName(m_threadTool)) {
        // With no hole size there is nothing to recommend from, so the kept tool is offered as its
        // own and only candidate. This is the case of a restored scheme whose minimum diameter is
        // 0.
        RecommendedTool alone;
        alone.tool = m_threadTool;
        alone.candidates = {m_threadTool};
        fillToolComboKeepingTool(widget_cutterCmbWgt, alone, m_threadTool);
        showPilotDiameter(m_threadTool);
    } else {
        clearThreadSlot();
        showPilotDiameter(noTool());
    }
}

RecommendationResult
Thread2DSchemeItemWgt::recommendMillingOpener(const ThreadToolRequest &request) const
{
    // The pilot opening is described as a 2D pocket between the thread's start and end depth, so
    // the pocket rules can pick a cutter. The advisor then narrows that by the thread request.
    Recommendation2DRequest pocket;
    pocket.name = QStringLiteral("2D Pocket");
    pocket.startDepth = lineEdit_start_depth->value();
    pocket.endDepth = lineEdit_end_depth->value();
    pocket.minCornerRadius = request.selectionMeasureA;
    pocket.minLineSpacing = request.selectionMeasureB;
    pocket.meshIds = schemeui_internal::meshIdList(chooser()->selectedObjectIds());
    pocket.completeFromProject();
    return SchemeToolAdvisor::instance().recommendMillingOpener(pocket, request);
}

// Fills the pilot slot by milling or drilling rules, whichever button is checked. With the pilot
// path off it returns at once and leaves the slot as it is, so callers need not test for that.
void Thread2DSchemeItemWgt::updatePilotTool(int keepChoice, int notifyMode)
{
    if (!pilotPathActive())
        return;
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    ThreadToolRequest request = buildRecommendInput();
    // Without a named thread tool there is no pilot diameter to aim for, and mixed objects have no
    // common one, so the slot is emptied and nothing is reported.
    if (request.mixedSpecifications || !toolHasName(m_threadTool)) {
        clearPilotSlot();
        return;
    }
    RecommendationResult result;
    if (request.millingOpening) {
        result = recommendMillingOpener(request);
    } else {
        result = advisor.recommendPilotDrill(request);
        const bool found = result.status == 0 && result.hasTool();
        // Only a plain "no suitable tool" (status 1) in interactive mode changes the method. Other
        // failures go on to the normal report, and a silent pass, such as a restore, never alters
        // the user's stored choice of drilling.
        if (!found && result.status == 1 && notifyMode == SchemeToolAdvisor::kNotifyInteractive) {
            // No drill of the pilot diameter: the hole is milled instead.
            clearPilotSlot();
            // The switch is added to the failure text, so a text has to exist first: the message
            // itself, else the first reason, else a general sentence.
            if (result.error.message.isEmpty())
                result.error.message = result.error.reasons.isEmpty()
                                           ? tr("No suitable drill tool found.")
                                           : result.error.reasons.first();
            result.error.message += tr("\nSwitched to milling pocket opening.");
            advisor.reportResult(this, result, notifyMode);
            // Does not emit clicked, so sltSetOpeningMethod stays out of it and no second
            // recommendation starts. What that slot does for the button and the height is
            // therefore repeated here.
            radioButton_MillingCuts->setChecked(true);
            btn_RecommendTool->show();
            QTimer::singleShot(0, this, &Thread2DSchemeItemWgt::updateHeight);
            // The request is built anew because the one above still says drilling; the button
            // checked just now turns millingOpening on. This second result is reported separately
            // and always replaces the tool.
            const RecommendationResult milling = recommendMillingOpener(buildRecommendInput());
            fillToolComboFromResult(widget_tool, milling, m_pilotTool);
            advisor.reportResult(this, milling, notifyMode);
            return;
        }
    }
    if (keepChoice == kThreadKeep)
        fillToolComboFromResultKeepingTool(widget_tool, result, m_pilotTool);
    else
        fillToolComboFromResult(widget_tool, result, m_pilotTool);
    advisor.reportResult(this, result, notifyMode);
}

void Thread2DSchemeItemWgt::showPilotDiameter(const Tool &tool)
{
    // A drill diameter of 6.8 shows as "6.8 mm"; without a named tool the label is empty rather
    // than 0.
    label_diameter->setText(toolHasName(tool)
                                ? QString::number(tool.getDrillDiameter(), 'g', 6) +
                                      QStringLiteral(" mm")
                                : QString());
}

void Thread2DSchemeItemWgt::sltInside(int index)
{
    const bool internal = index == 0;
    label_SetPath->setVisible(internal);
    chkSwitch_SetPath->setVisible(internal);
    {
        const QSignalBlocker blocker(chkSwitch_SetPath);
        // Changing the thread type always turns the pilot path off, also when going back to
        // internal. The signal is blocked so that sltSetUpToolPath does not run as well; the panel
        // is hidden by hand below.
        chkSwitch_SetPath->setChecked(false);
    }
    widget_setDrill->hide();
    if (!m_loading) {
        m_pendingRefresh = true;
        // The pilot path is off by now, so in effect only the thread tool is looked up again.
        refreshBoth(kThreadReplace, SchemeToolAdvisor::kNotifyInteractive);
        updateHeight();
    }
}

// Turning the switch on looks up a pilot tool at once. Turning it off hides the panel, and
// updatePilotTool returns without touching the slot.
void Thread2DSchemeItemWgt::sltSetUpToolPath(bool isSetUpToolPath)
{
    widget_setDrill->setVisible(isSetUpToolPath);
    m_pendingRefresh = true;
    if (!m_loading) {
        updatePilotTool(kThreadReplace, SchemeToolAdvisor::kNotifyInteractive);
        m_pendingRefresh = false;
        updateHeight();
    }
}

// The argument is not needed, as the request reads the radio buttons itself. Clicking the button
// that is already checked also comes here and looks the tool up again.
void Thread2DSchemeItemWgt::sltSetOpeningMethod(bool)
{
    btn_RecommendTool->show();
    if (!m_loading && pilotPathActive()) {
        clearPilotSlot();
        updatePilotTool(kThreadReplace, SchemeToolAdvisor::kNotifyInteractive);
    }
    // Waits for the next turn of the event loop, so that the height is measured after the widgets
    // have taken their new visibility.
    QTimer::singleShot(0, this, &Thread2DSchemeItemWgt::updateHeight);
}

void Thread2DSchemeItemWgt::on_btn_RecommendThreadTool_clicked()
{
    if (chooser()->chosenCount() > 0)
        updateThreadTool(kThreadReplace, SchemeToolAdvisor::kNotifyInteractive);
    else
        SchemeToolAdvisor::instance().warn(this, tr("Warning"), tr("Please select objects"));
}

void Thread2DSchemeItemWgt::on_btn_RecommendTool_clicked()
{
    // The button sits in the pilot panel, but the state is tested again so that no message about
    // missing objects appears while the path is off.
    if (!pilotPathActive())
        return;
    if (chooser()->chosenCount() > 0)
        updatePilotTool(kThreadReplace, SchemeToolAdvisor::kNotifyInteractive);
    else
        SchemeToolAdvisor::instance().warn(this, tr("Warning"), tr("Please select objects"));
}

// Takes the measurements of the new selection from the scene and then replaces both tools. The ids
// come from the advisor, not from the chooser row.
void Thread2DSchemeItemWgt::sltOnChooseObjEnded(bool bContour)
{
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    const std::vector<std::string> ids = advisor.selectedMeshIds();
    if (ids.empty()) {
        m_minDiameter = 0.0;
        m_diameters.clear();
        m_nonCircle = false;
    } else {
        m_minDiameter = advisor.circleGroupDiameter(ids);
        const std::vector<double> diameters = advisor.circleGroupDiameters(ids);
        m_diameters = QList<double>(diameters.begin(), diameters.end());
        m_nonCircle = advisor.hasNonCircleObjects(ids);
        // Starts from the earlier radius and is written back only when the advisor could measure,
        // so a failed measurement leaves the old value in place.
        float radius = m_minCornerRadius;
        float spacing = kSchemeNoValue;
        if (advisor.measureOutlines(ids, false, &radius, &spacing))
            m_minCornerRadius = radius;
        m_minLineSpacing = kSchemeNoValue;
    }
    emit sigEndChooseObj(bContour);
    // Delayed by one turn of the event loop, so that directly connected receivers of
    // sigEndChooseObj have finished before the tools are looked up. The lambda tests m_loading
    // when it runs, as loading may have begun or ended since.
    QTimer::singleShot(0, this, [this] {
        m_pendingRefresh = true;
        if (!m_loading)
            refreshBoth(kThreadReplace, SchemeToolAdvisor::kNotifyInteractive);
    });
}

void Thread2DSchemeItemWgt::showEvent(QShowEvent *event)
{
    SchemeItemFrame::showEvent(event);
    // Looked up on showing because the item may not be inside its list yet while it is
    // constructed. Once found, the viewport is kept and the filter is not installed again.
    if (!m_viewport) {
        m_viewport = schemeui_internal::enclosingListViewport(this);
        if (m_viewport)
            m_viewport->installEventFilter(this);
    }
    // Makes up a refresh still owed, such as one asked for during loading. It is silent and keeps
    // the tools, because merely showing the item is no user request.
    if (!m_loading && m_pendingRefresh)
        refreshBoth(kThreadKeep, SchemeToolAdvisor::kNotifySilent);
    QTimer::singleShot(0, this, &Thread2DSchemeItemWgt::updateHeight);
}

bool Thread2DSchemeItemWgt::eventFilter(QObject *watched, QEvent *event)
{
    // The available room changes with the list's viewport, so the height is fitted again after the
    // resize is through. The event itself is only watched and goes on to the base class.
    if (m_viewport && watched == m_viewport && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &Thread2DSchemeItemWgt::updateHeight);
    return SchemeItemFrame::eventFilter(watched, event);
}

void Thread2DSchemeItemWgt::updateHeight()
{
    // Timers set before or during loading may fire in between; initialise arranges its own fit at
    // the end, so nothing is lost by returning.
    if (m_loading)
        return;
    schemeui_internal::fitScrolledBody(this, scrollArea, scrollAreaWidgetContents_3, m_body,
                                       m_bodyLayout);
}
