/*
 * Lets the user set up one drilling operation on 2D circles and keeps its tool in line with the
 * circles, method and depth. Changes to these inputs end in recommendTools, which builds a query
 * from the widgets and m_minDiameter, asks the SchemeToolAdvisor and fills the tool combo through
 * applyFirstRecommendedTool. m_loading holds recommendations back while stored values are written
 * into the widgets, and m_pendingRefresh marks one that is still due, which showEvent makes up
 * for. Interactive runs may change the method from drilling to milling, silent ones do not.
 */
#include "Drill2DSchemeItemWgt.h"

#include "ObjectChooserRow.h"
#include "internal/SchemeItemParts.h"

#include <operations/CutterCmbWgt.h>
#include <operations/PathControlHeaderWgt.h>
#include <project/ProjectManager.h>
#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Values of keepChoice. Replacing takes the first tool offered; keeping holds on to the current
// tool if it is among those offered or if nothing is offered.
constexpr int kReplace = 0;
constexpr int kKeep = 1;

} // namespace

Drill2DSchemeItemWgt::Drill2DSchemeItemWgt(ProjectManager &project, const QString &title,
                                           const int &count, const std::vector<std::string> &ids,
                                           const QList<Tool> &tools, QWidget *parent)
    : SchemeItemFrame(project, parent)
{
    setObjectName(QStringLiteral("Drill2DSchemeItemWgt"));
    resize(284, 315);
    setMinimumSize(284, 278);
    m_bodyLayout = makeBody(&m_body, QStringLiteral("verticalLayout_2"));
    m_body->setMinimumHeight(240);
    comboBox_machining_model = new CusComboBox;
    comboBox_machining_model->setObjectName(QStringLiteral("comboBox_machining_model"));
    comboBox_machining_model->setFixedHeight(30);
    comboBox_machining_model->addItem(tr("Drill"));
    comboBox_machining_model->addItem(tr("Milling "));
    m_bodyLayout->addWidget(schemeui_internal::labelledField(
        QStringLiteral("wgt_process_method"), QStringLiteral("label_machining_model"),
        tr("Processing method"), comboBox_machining_model, 30, 56));
    lineEdit_tip_depth = new UnitDoubleSpinBox;
    lineEdit_tip_depth->setObjectName(QStringLiteral("lineEdit_tip_depth"));
    lineEdit_tip_depth->setFixedHeight(32);
    lineEdit_tip_depth->setUnitType(2);
    lineEdit_tip_depth->setRange(0.0, 500.0);
    m_bodyLayout->addWidget(schemeui_internal::labelledField(
        QStringLiteral("wgt_cutting_depth"), QStringLiteral("label_tip_depth"),
        tr("Cutting-Edge Depth"), lineEdit_tip_depth, 32, 58));
    auto *recommend = new QPushButton(tr("Recommended tools"));
    recommend->setObjectName(QStringLiteral("btn_RecommendTool"));
    recommend->setFixedHeight(32);
    m_bodyLayout->addWidget(recommend);
    widget_tool = new CutterCmbWgt;
    widget_tool->setObjectName(QStringLiteral("widget_tool"));
    widget_tool->setFixedHeight(38);
    m_bodyLayout->addWidget(widget_tool);
    buildFrame(m_body, m_bodyLayout);

    lineEdit_tip_depth->setDecimals(3);
    setItemTitle(title);
    strItemName = title;
    widget_tool->setDeleteVisible(false);
    widget_tool->setShowCheckVisible(false);
    widget_tool->resetCutterList(emptyTool(), {});

    setupConnections();
    // Clearing the choice also drops the diameter, so a later query cannot carry the size of
    // circles that are no longer chosen.
    handleChoiceEvents([this](bool contour) { sltOnChooseObjEnded(contour); }, [this] {
        m_minDiameter = 0.0;
        clearToolSelection();
        emit sigClearChooseObj();
    });
    // Keeps m_currentTool equal to the user's pick, since a keeping run compares the offered tools
    // with it.
    connect(widget_tool, &CutterCmbWgt::sigCutterChanged, this,
            [this](Tool tool) { m_currentTool = tool; });
    connect(comboBox_machining_model, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Drill2DSchemeItemWgt::sltMachiningModelChanged);
    // The depth is taken once its editing ends: one recommendation, not one per keystroke.
    connect(lineEdit_tip_depth, &UnitDoubleSpinBox::editingFinished, this,
            &Drill2DSchemeItemWgt::refreshTrigger);
    connect(recommend, &QPushButton::clicked, this,
            &Drill2DSchemeItemWgt::on_btn_RecommendTool_clicked);

    // Starts as drilling at depth 3.0 without a tool, so the first recommendation is a replacing
    // one.
    initialise(count, ids, tools, 0, 3.0, emptyTool());
    chooser()->setChooseMode(14);
    updateHeight();
}

Drill2DSchemeItemWgt::~Drill2DSchemeItemWgt() = default;

// The tool comes from the combo itself. lstTools gets that one tool or stays empty; the other
// candidates in the combo are not stored.
Drill2DScheme Drill2DSchemeItemWgt::schemeInfo() const
{
    Drill2DScheme info;
    info.nSelectObjCount = chooser()->chosenCount();
    info.lstSelectMashID = chooser()->selectedObjectIds();
    const Tool current = widget_tool->currentCutter();
    info.lstTools.clear();
    if (isNamedTool(current))
        info.lstTools.append(current);
    info.machiningModel = comboBox_machining_model->currentIndex();
    info.tipDepth = lineEdit_tip_depth->value();
    info.minDiameter = m_minDiameter;
    info.toolSelected = isNamedTool(current) ? current : emptyTool();
    return info;
}

void Drill2DSchemeItemWgt::setSchemeInfo(const Drill2DScheme &info)
{
    // The selected tool has priority, and the first of the list stands in when the selected one is
    // unnamed.
    Tool tool = info.toolSelected;
    if (!isNamedTool(tool) && !info.lstTools.isEmpty())
        tool = info.lstTools.first();
    // While this is set, a handler reached through the setters below does not recommend from half
    // restored values. Choice, diameter, depth and method must all be in place before
    // recommendTools, because buildRecommendInput reads them back.
    m_loading = true;
    m_tools = info.lstTools;
    chooser()->setChooseObjList(info.lstSelectMashID, info.nSelectObjCount, true);
    m_minDiameter = info.minDiameter;
    lineEdit_tip_depth->setValue(info.tipDepth);
    m_currentTool = isNamedTool(tool) ? tool : emptyTool();
    {
        // Without the blocker a changed index would reach sltMachiningModelChanged, which resizes
        // the item even during loading.
        const QSignalBlocker blocker(comboBox_machining_model);
        comboBox_machining_model->setCurrentIndex(info.machiningModel);
    }
    m_loading = false;
    m_pendingRefresh = true;
    // Silent, so restoring a stored drilling item never switches it to milling, even when no drill
    // fits.
    recommendTools(isNamedTool(m_currentTool) ? kKeep : kReplace, SchemeToolAdvisor::kNotifySilent);
    m_pendingRefresh = false;
    updateHeight();
}

// Fills the item much as setSchemeInfo does, but recommends interactively. An item started with
// drilling can therefore come out of this call as milling.
void Drill2DSchemeItemWgt::initialise(const int &count, const std::vector<std::string> &ids,
                                      const QList<Tool> &tools, int method, double depth,
                                      const Tool &tool)
{
    m_loading = true;
    m_tools = tools;
    chooser()->setChooseObjList(ids, count, true);
    lineEdit_tip_depth->setValue(depth);
    m_currentTool = isNamedTool(tool) ? tool : emptyTool();
    {
        const QSignalBlocker blocker(comboBox_machining_model);
        comboBox_machining_model->setCurrentIndex(method);
    }
    m_loading = false;
    m_pendingRefresh = true;
    recommendTools(isNamedTool(m_currentTool) ? kKeep : kReplace, SchemeToolAdvisor::kNotifyInteractive);
    m_pendingRefresh = false;
    updateHeight();
}

// Asks again while holding on to the current tool where possible. During loading only the pending
// mark is set.
void Drill2DSchemeItemWgt::refreshRecommendations()
{
    m_pendingRefresh = true;
    if (m_loading)
        return;
    recommendTools(kKeep, SchemeToolAdvisor::kNotifyInteractive);
    m_pendingRefresh = false;
}

// The replacing counterpart of refreshRecommendations, used after a new choice or depth, when the
// old tool has no claim to stay.
void Drill2DSchemeItemWgt::refreshTrigger()
{
    m_pendingRefresh = true;
    if (m_loading)
        return;
    recommendTools(kReplace, SchemeToolAdvisor::kNotifyInteractive);
    m_pendingRefresh = false;
}

void Drill2DSchemeItemWgt::clearToolSelection()
{
    m_currentTool = emptyTool();
    widget_tool->resetCutterList(emptyTool(), {});
}

DrillToolQuery Drill2DSchemeItemWgt::buildRecommendInput() const
{
    const ProjectData &data = project().projectData();
    DrillToolQuery query;
    query.operationName = QStringLiteral("2D Drill");
    query.materialId = data.stStockInfo.materialobj.materialId;
    query.colletDiameters = data.lstClamDiameter;
    // The combo index doubles as the method of the query: 0 for drilling, 1 for milling. The order
    // in which the constructor adds the entries must therefore stay.
    query.method = comboBox_machining_model->currentIndex();
    query.diameter = m_minDiameter;
    query.depth = lineEdit_tip_depth->value();
    return query;
}

void Drill2DSchemeItemWgt::applyFirstRecommendedTool(const ToolAdvice &advice, bool keep)
{
    if (advice.entries.isEmpty()) {
        // Keeping: a named tool stays when nothing is offered.
        if (keep && isNamedTool(m_currentTool)) {
            widget_tool->resetCutterList(m_currentTool, {});
            return;
        }
        clearToolSelection();
        return;
    }
    // Only the first entry is used. If its own tool lacks an id or a name, its alternatives can
    // still supply the choice; without those the selection is cleared.
    const ProposedTool &first = advice.entries.first();
    const bool complete = !first.tool.getId().isEmpty() && isNamedTool(first.tool);
    if (!complete && first.alternatives.isEmpty()) {
        clearToolSelection();
        return;
    }
    // The main tool is put in front unless an alternative already has its id. Tool A with
    // alternatives B and C gives A, B, C; with B and A the list stays B, A and A is still the one
    // chosen.
    QList<Tool> candidates = first.alternatives;
    if (complete && std::none_of(candidates.begin(), candidates.end(),
                                 [&](const Tool &t) { return t.getId() == first.tool.getId(); }))
        candidates.prepend(first.tool);
    Tool chosen = complete ? first.tool : candidates.first();
    // Tools are matched by id. With A, B, C offered and B current, B stays chosen; with D current,
    // the choice falls back to A. The held copy is used rather than the candidate, so its own
    // values survive.
    if (keep && isNamedTool(m_currentTool)) {
        for (const Tool &candidate : candidates) {
            if (candidate.getId() == m_currentTool.getId()) {
                chosen = m_currentTool;
                break;
            }
        }
    }
    widget_tool->resetCutterList(chosen, candidates);
    // Read back so the member holds what the combo really shows.
    m_currentTool = widget_tool->currentCutter();
}

// Without chosen objects the tool is cleared and the advisor is not asked.
void Drill2DSchemeItemWgt::recommendTools(int keepChoice, int notifyMode)
{
    if (!hasChosenObjects()) {
        clearToolSelection();
        return;
    }
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    ToolAdvice advice = advisor.recommendDrillTool(buildRecommendInput());
    // Only a drill that no library tool fits, and only when the user is there to be told.
    if (comboBox_machining_model->currentIndex() == 0 && advice.status == 1 &&
        notifyMode == SchemeToolAdvisor::kNotifyInteractive) {
        clearToolSelection();
        if (advice.reason.isEmpty())
            advice.reason = advice.reasons.isEmpty() ? tr("No suitable drill tool found.")
                                                     : advice.reasons.first();
        advice.reason += tr("\nSwitched to milling.");
        // Reported before milling is tried, so the user learns of the switch ahead of the milling
        // result.
        advisor.reportRecommendation(this, advice, notifyMode);
        {
            // Blocked because sltMachiningModelChanged would start a second recommendation for the
            // same switch.
            const QSignalBlocker blocker(comboBox_machining_model);
            comboBox_machining_model->setCurrentIndex(1);
        }
        // buildRecommendInput now reads index 1 from the combo, so this asks for a milling tool.
        // Its answer is applied as it comes, without another switch, which rules out going back
        // and forth.
        const ToolAdvice milling = advisor.recommendDrillTool(buildRecommendInput());
        applyFirstRecommendedTool(milling, false);
        advisor.reportRecommendation(this, milling, notifyMode);
        return;
    }
    applyFirstRecommendedTool(advice, keepChoice == kKeep);
    advisor.reportRecommendation(this, advice, notifyMode);
}

void Drill2DSchemeItemWgt::sltToolsChanged(QList<Tool> lstTools)
{
    m_tools = lstTools;
}

// The tool is cleared first, as one picked for the other method should not carry over.
void Drill2DSchemeItemWgt::sltMachiningModelChanged(int)
{
    if (!m_loading) {
        clearToolSelection();
        recommendTools(kReplace, SchemeToolAdvisor::kNotifyInteractive);
    }
    updateHeight();
}

void Drill2DSchemeItemWgt::on_btn_RecommendTool_clicked()
{
    if (chooser()->chosenCount() > 0) {
        if (!m_loading) {
            clearToolSelection();
            recommendTools(kReplace, SchemeToolAdvisor::kNotifyInteractive);
        }
        return;
    }
    SchemeToolAdvisor::instance().warn(this, tr("Warning"), tr("Please select objects"));
}

void Drill2DSchemeItemWgt::sltOnChooseObjEnded(bool bContour)
{
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    // Read before the signal goes out. An empty selection leaves the last diameter in place.
    const std::vector<std::string> ids = advisor.selectedMeshIds();
    if (!ids.empty())
        m_minDiameter = advisor.circleGroupDiameter(ids);
    emit sigEndChooseObj(bContour);
    // Waits for the event loop, so whatever the receivers of the signal change directly is in
    // place before the query is built. With this item as context, the call is dropped if the item
    // is destroyed first.
    QTimer::singleShot(0, this, &Drill2DSchemeItemWgt::refreshTrigger);
}

void Drill2DSchemeItemWgt::showEvent(QShowEvent *event)
{
    SchemeItemFrame::showEvent(event);
    // Makes up for a refresh that is still due. It is silent and keeping, since showing the item
    // is no request for a new tool.
    if (!m_loading && m_pendingRefresh) {
        recommendTools(kKeep, SchemeToolAdvisor::kNotifySilent);
        m_pendingRefresh = false;
    }
}

void Drill2DSchemeItemWgt::updateHeight()
{
    schemeui_internal::resizeToBody(this, m_body, m_bodyLayout);
}
