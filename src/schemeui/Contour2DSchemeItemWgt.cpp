/*
 * Builds the panel for one 2D contour item: object chooser, depth fields, side selector, tab and
 * cut-through switches, and a tool combo filled from recommendations. An edit of a depth, the
 * side, the cut-through switch or the selection leads to recommendTools, which turns the widgets
 * and outline measurements into a request, asks SchemeToolAdvisor, fills the combo and reads the
 * resulting tool back from it. While setSchemeInfo writes stored values, m_restoring mutes these
 * reactions. m_recommendPending marks a recommendation still owed, which showEvent settles.
 * Outline measurements must be up to date before a recommendation, because the request carries
 * them.
 */
#include "internal/Contour2DSchemeItemWgt.h"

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
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Equals the index of the third entry added to comboBox (0 outside, 1 inside, 2 on vector), so
// reordering the entries breaks the test in updateContourMetrics.
constexpr int kOnVector = 2;

// Read from the project on every call, so a request built with cut through on uses the present
// stock height even if the disabled end depth field was filled earlier.
double stockHeight(ProjectManager &project)
{
    return project.projectData().stStockInfo.height;
}

// The row is created without a parent; the caller must put it in a layout, which then takes
// ownership. The box moves under the row in the same way.
QWidget *switchRow(const QString &labelName, const QString &text, QCheckBox *box)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(text);
    label->setObjectName(labelName);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(label);
    box->setFixedWidth(40);
    layout->addWidget(box);
    layout->addStretch();
    return row;
}

} // namespace

// The order matters here: the widgets exist before setSchemeValues fills them, and the signals are
// connected after that, so the first fill does not run the edit handlers below.
Contour2DSchemeItemWgt::Contour2DSchemeItemWgt(ProjectManager &project, const QString &title,
                                               const int &count,
                                               const std::vector<std::string> &ids,
                                               const QList<Tool> &tools, QWidget *parent)
    : SchemeItemFrame(project, parent)
{
    setObjectName(QStringLiteral("Contour2DSchemeItemWgt"));
    resize(284, 370);
    setMinimumSize(284, 360);
    m_bodyLayout = makeBody(&m_body, QStringLiteral("verticalLayout_2"));
    schemeui_internal::addDepthFields(m_bodyLayout, tr("Start Depth"), tr("End Depth"),
                                      &lineEdit_start_depth, &lineEdit_end_depth);
    comboBox = new CusComboBox;
    comboBox->setObjectName(QStringLiteral("comboBox"));
    // The entry order is part of the stored data: schemeInfo saves the bare index as
    // contourPosition and setSchemeValues selects by it.
    comboBox->addItem(tr("Outside"));
    comboBox->addItem(tr("Inside"));
    comboBox->addItem(tr("On Vector"));
    m_bodyLayout->addWidget(
        schemeui_internal::labelledField(QStringLiteral("wgt_direction"), QStringLiteral("label_3"),
                                         tr("Direction of contour machining"), comboBox));
    chkSwitch_enable_tab = new QCheckBox;
    chkSwitch_enable_tab->setObjectName(QStringLiteral("chkSwitch_enable_tab"));
    m_bodyLayout->addWidget(
        switchRow(QStringLiteral("label_enable_tab"), tr("Enable Tab"), chkSwitch_enable_tab));
    chkSwitch_enable_tcut = new QCheckBox;
    chkSwitch_enable_tcut->setObjectName(QStringLiteral("chkSwitch_enable_tcut"));
    chkSwitch_enable_tcut->setChecked(true);
    m_bodyLayout->addWidget(
        switchRow(QStringLiteral("label_enable_tcut"), tr("Cut Through"), chkSwitch_enable_tcut));
    auto *recommend = new QPushButton(tr("Recommended tools"));
    recommend->setObjectName(QStringLiteral("btn_RecommendTool"));
    recommend->setFixedHeight(32);
    m_bodyLayout->addWidget(recommend);
    widget_tool = new CutterCmbWgt;
    widget_tool->setObjectName(QStringLiteral("widget_tool"));
    widget_tool->setFixedHeight(38);
    m_bodyLayout->addWidget(widget_tool);
    buildFrame(m_body, m_bodyLayout);
    lineEdit_end_depth->setValue(3.0);

    // The end depth of 3.0 does not stay in the field: cut through is passed as true, so
    // applyCutThrough replaces it with the stock height and disables the field.
    setSchemeValues(count, ids, tools, 0.0, 3.0, false, true, 0);

    setupConnections();
    // Clearing the choice also resets both measurements, otherwise the next request could carry
    // the radius and spacing of outlines that are no longer chosen.
    handleChoiceEvents([this](bool contour) { sltOnChooseObjEnded(contour); }, [this] {
        m_minCornerRadius = kSchemeNoValue;
        m_minLineSpacing = kSchemeNoValue;
        clearTool();
        emit sigClearChooseObj();
    });
    // A tool picked in the combo replaces the whole applied list, so schemeInfo then saves exactly
    // that one tool.
    connect(widget_tool, &CutterCmbWgt::sigCutterChanged, this, [this](Tool tool) {
        m_currentTool = tool;
        m_appliedTools = {tool};
    });
    // Taken once editing ends: one recommendation per edit, not one per keystroke.
    connect(lineEdit_start_depth, &UnitDoubleSpinBox::editingFinished, this,
            &Contour2DSchemeItemWgt::autoRecommend);
    connect(lineEdit_end_depth, &UnitDoubleSpinBox::editingFinished, this,
            &Contour2DSchemeItemWgt::autoRecommend);
    // The measurements depend on the side, so they are taken again before the recommendation.
    // During a restore they come from the stored entry instead, and without objects there is
    // nothing to measure.
    connect(comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) {
        if (m_restoring || !hasChosenObjects())
            return;
        updateContourMetrics(chooser()->selectedObjectIds());
        autoRecommend();
    });
    connect(recommend, &QPushButton::clicked, this,
            &Contour2DSchemeItemWgt::on_btn_RecommendTool_clicked);
    connect(chkSwitch_enable_tcut, &QCheckBox::toggled, this,
            &Contour2DSchemeItemWgt::on_chkSwitch_enable_tcut_toggled);

    setItemTitle(title);
    strItemName = title;
    widget_tool->setShowCheckVisible(false);
    widget_tool->setDeleteVisible(false);
    chooser()->setChooseMode(1);
    applyCutThrough(chkSwitch_enable_tcut->isChecked());
}

Contour2DSchemeItemWgt::~Contour2DSchemeItemWgt() = default;

// Depths, switches and side are read straight from the widgets; tools and outline measurements
// come from members. With cut through on, the saved end depth is what applyCutThrough put in the
// field.
Contour2DScheme Contour2DSchemeItemWgt::schemeInfo() const
{
    Contour2DScheme info;
    info.nSelectObjCount = chooser()->chosenCount();
    info.lstSelectMashID = chooser()->selectedObjectIds();
    info.lstTools = m_appliedTools;
    info.startDepth = lineEdit_start_depth->value();
    info.endDepth = lineEdit_end_depth->value();
    info.enableTab = chkSwitch_enable_tab->isChecked();
    info.cutThrough = chkSwitch_enable_tcut->isChecked();
    info.contourPosition = comboBox->currentIndex();
    info.minCornerRadius = m_minCornerRadius;
    info.minLineSpacing = m_minLineSpacing;
    return info;
}

// Restores a stored entry in two phases: first all values with m_restoring set, so the handlers
// ask for no tools halfway through, then one silent recommendation that tries to keep the stored
// tool.
void Contour2DSchemeItemWgt::setSchemeInfo(const Contour2DScheme &info)
{
    m_restoring = true;
    // The emptiness test is needed because first() must not be called on an empty list.
    const Tool kept = info.lstTools.isEmpty() ? noTool() : info.lstTools.first();
    setSchemeValues(info.nSelectObjCount, info.lstSelectMashID, info.lstTools, info.startDepth,
                    info.endDepth, info.enableTab, info.cutThrough, info.contourPosition);
    // Stored measurements go in before recommendTools, which copies them into its request; they
    // are not measured again here.
    m_minCornerRadius = info.minCornerRadius;
    m_minLineSpacing = info.minLineSpacing;
    m_currentTool = toolHasName(kept) ? kept : noTool();
    m_recommendPending = true;
    m_restoring = false;
    recommendTools(true, SchemeToolAdvisor::kNotifySilent);
    m_recommendPending = false;
}

// Shared by the constructor and setSchemeInfo. It recommends tools by itself only outside a
// restore, because setSchemeInfo has to set the measurements and the kept tool first.
void Contour2DSchemeItemWgt::setSchemeValues(int count, const std::vector<std::string> &ids,
                                             const QList<Tool> &tools, double start, double end,
                                             bool tab, bool cutThrough, int side)
{
    m_appliedTools = tools;
    lineEdit_start_depth->setValue(start);
    lineEdit_end_depth->setValue(end);
    chkSwitch_enable_tab->setChecked(tab);
    chkSwitch_enable_tcut->setChecked(cutThrough);
    comboBox->setCurrentIndex(side);
    applyCutThrough(cutThrough);
    chooser()->setChooseObjList(ids, count, true);
    if (!m_restoring) {
        m_recommendPending = true;
        recommendTools(false, SchemeToolAdvisor::kNotifyInteractive);
        m_recommendPending = false;
    }
    updateHeight();
}

// Keeps the present tool if the result allows it, unlike autoRecommend. During a restore it only
// leaves the pending mark set.
void Contour2DSchemeItemWgt::refreshRecommendations()
{
    m_recommendPending = true;
    if (m_restoring)
        return;
    recommendTools(true, SchemeToolAdvisor::kNotifyInteractive);
    m_recommendPending = false;
}

// Common end of the depth, side and selection handlers. It passes keepCurrent as false, so the
// result may replace the tool after such a change.
void Contour2DSchemeItemWgt::autoRecommend()
{
    m_recommendPending = true;
    if (m_restoring)
        return;
    recommendTools(false, SchemeToolAdvisor::kNotifyInteractive);
    m_recommendPending = false;
}

// Empties the combo, the current tool and the applied list together, so that schemeInfo cannot
// save a tool the panel no longer shows.
void Contour2DSchemeItemWgt::clearTool()
{
    clearToolCombo(widget_tool, m_currentTool);
    m_currentTool = noTool();
    m_appliedTools.clear();
}

Recommendation2DRequest Contour2DSchemeItemWgt::buildRecommendationRequest() const
{
    Recommendation2DRequest request;
    request.name = strItemName;
    request.startDepth = lineEdit_start_depth->value();
    // Cut through overrides the field: with a stock height of 20 and 3.0 typed in, the request
    // gets 20 when the switch is on and 3.0 when it is off.
    request.endDepth =
        chkSwitch_enable_tcut->isChecked() ? stockHeight(project()) : lineEdit_end_depth->value();
    request.minCornerRadius = m_minCornerRadius;
    request.minLineSpacing = m_minLineSpacing;
    request.meshIds = schemeui_internal::meshIdList(chooser()->selectedObjectIds());
    request.completeFromProject();
    return request;
}

// Does not touch m_recommendPending; the callers set and clear it. Without chosen objects the tool
// is cleared and the advisor is not asked.
void Contour2DSchemeItemWgt::recommendTools(bool keepCurrent, int mode)
{
    if (!hasChosenObjects()) {
        clearTool();
        return;
    }
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    const RecommendationResult result =
        advisor.recommendContour2DTools(buildRecommendationRequest());
    // Works on a copy, so m_currentTool changes only once the filled combo has been read back.
    Tool shown = m_currentTool;
    if (keepCurrent)
        fillToolComboFromResultKeepingTool(widget_tool, result, shown);
    else
        fillToolComboFromResult(widget_tool, result, shown);
    // The combo has the last word: a named tool becomes both the current tool and the single
    // applied one, while a nameless one counts as no tool and clears everything.
    const Tool current = widget_tool->currentCutter();
    if (toolHasName(current)) {
        m_currentTool = current;
        m_appliedTools = {current};
    } else {
        clearTool();
    }
    advisor.reportResult(this, result, mode);
}

// Ties the end depth field to the switch: on shows the stock height and locks the field, off
// unlocks it with 3.0. The blocker keeps this write from sending the field's own change signals.
void Contour2DSchemeItemWgt::applyCutThrough(bool on)
{
    lineEdit_end_depth->setEnabled(!on);
    const QSignalBlocker blocker(lineEdit_end_depth);
    lineEdit_end_depth->setValue(on ? stockHeight(project()) : 3.0);
}

void Contour2DSchemeItemWgt::updateContourMetrics(const std::vector<std::string> &names)
{
    const int side = comboBox->currentIndex();
    // Both values start as "no value" and stay so for an empty selection or for On Vector, where
    // no outline is measured. For side 0 the advisor is told outside, for side 1 inside.
    float radius = kSchemeNoValue;
    float spacing = kSchemeNoValue;
    if (!names.empty() && side != kOnVector)
        SchemeToolAdvisor::instance().measureOutlines(names, side == 0, &radius, &spacing);
    m_minCornerRadius = radius;
    m_minLineSpacing = spacing;
}

// Clears the tool first, so the combo is filled with no earlier tool to start from. Without
// objects it warns and leaves the tool as it is.
void Contour2DSchemeItemWgt::on_btn_RecommendTool_clicked()
{
    if (chooser()->chosenCount() > 0) {
        clearTool();
        recommendTools(false, SchemeToolAdvisor::kNotifyInteractive);
        m_recommendPending = false;
        return;
    }
    SchemeToolAdvisor::instance().warn(this, tr("Warning"), tr("Please select objects"));
}

void Contour2DSchemeItemWgt::on_chkSwitch_enable_tcut_toggled(bool checked)
{
    // Runs even during a restore, since the field must follow the switch; only the recommendation
    // is held back.
    applyCutThrough(checked);
    if (!m_restoring) {
        m_recommendPending = true;
        recommendTools(false, SchemeToolAdvisor::kNotifyInteractive);
        m_recommendPending = false;
    }
}

void Contour2DSchemeItemWgt::sltOnChooseObjEnded(bool bContour)
{
    const std::vector<std::string> ids = SchemeToolAdvisor::instance().selectedMeshIds();
    // An empty selection keeps the earlier measurements.
    if (!ids.empty())
        updateContourMetrics(ids);
    emit sigEndChooseObj(bContour);
    // The zero timer delays the recommendation until control is back in the event loop, after the
    // direct receivers of sigEndChooseObj have finished. With this as context, the call is dropped
    // if the widget is destroyed first.
    QTimer::singleShot(0, this, &Contour2DSchemeItemWgt::autoRecommend);
}

void Contour2DSchemeItemWgt::showEvent(QShowEvent *event)
{
    SchemeItemFrame::showEvent(event);
    // Settles a recommendation still owed when the panel appears, silently and keeping the tool,
    // since the user did not ask for it at this moment.
    if (!m_restoring && m_recommendPending) {
        recommendTools(true, SchemeToolAdvisor::kNotifySilent);
        m_recommendPending = false;
    }
}

void Contour2DSchemeItemWgt::updateHeight()
{
    schemeui_internal::resizeToBody(this, m_body, m_bodyLayout);
}
