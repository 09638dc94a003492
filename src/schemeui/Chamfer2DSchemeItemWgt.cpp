/*
 * Shows and edits one 2D chamfer entry: depths, direction, objects and a tool recommended for the
 * depth. setSchemeInfo() loads an entry through setSchemeValues(), and schemeInfo() reads it back
 * from the widgets. Depth edits, the button and updateRecommendation() meet in
 * recommendUnlessRestoring(), which refills the tool combo through recommendTools(). Two flags
 * steer this: m_restoring blocks recommendations while values are loaded, and m_recommendPending
 * marks one still owed, which showEvent() makes up for.
 */
#include "internal/Chamfer2DSchemeItemWgt.h"

#include "ObjectChooserRow.h"
#include "SchemeToolAdvisor.h"
#include "internal/SchemeItemParts.h"

#include <operations/CutterCmbWgt.h>
#include <operations/PathControlHeaderWgt.h>
#include <toolrec/OperationToolChoice.h>
#include <toolrecui/ToolComboFill.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// These numbers are written to and read from the scheme's contourPosition, so changing them turns
// the direction of existing entries around.
constexpr int kChamferInside = 1;
constexpr int kChamferOutside = 0;

} // namespace

// The widgets are built and connected first and filled by setSchemeValues() last, because that
// call writes to the depth fields, the buttons, the chooser and the tool combo.
Chamfer2DSchemeItemWgt::Chamfer2DSchemeItemWgt(ProjectManager &project, const QString &title,
                                               const int &count,
                                               const std::vector<std::string> &ids,
                                               const QList<Tool> &tools, QWidget *parent)
    : SchemeItemFrame(project, parent)
{
    setObjectName(QStringLiteral("Chamfer2DSchemeItemWgt"));
    setWindowTitle(tr("Form"));
    resize(284, 300);
    setMinimumSize(284, 267);
    m_bodyLayout = makeBody(&m_body, QStringLiteral("verticalLayout_2"));
    schemeui_internal::addDepthFields(m_bodyLayout, tr("Start Depth"), tr("End Depth"),
                                      &lineEdit_start_depth, &lineEdit_end_depth);
    auto *direction = new QWidget;
    auto *directionLayout = new QVBoxLayout(direction);
    directionLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    directionLayout->setContentsMargins(0, 0, 0, 0);
    auto *directionLabel = new QLabel(tr("Chamfer Direction"));
    directionLabel->setObjectName(QStringLiteral("label_3"));
    directionLayout->addWidget(directionLabel);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    radioButton_in = new QRadioButton(tr("Inside"));
    radioButton_in->setObjectName(QStringLiteral("radioButton_in"));
    radioButton_out = new QRadioButton(tr("Outside"));
    radioButton_out->setObjectName(QStringLiteral("radioButton_out"));
    buttons->addWidget(radioButton_in);
    buttons->addWidget(radioButton_out);
    buttons->addStretch();
    directionLayout->addLayout(buttons);
    m_bodyLayout->addWidget(direction);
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
    m_directions = new QButtonGroup(this);
    m_directions->setExclusive(true);
    m_directions->addButton(radioButton_in);
    m_directions->addButton(radioButton_out);
    radioButton_in->setChecked(true);
    setItemTitle(title);
    strItemName = title;
    widget_tool->setShowCheckVisible(false);
    widget_tool->setDeleteVisible(false);
    setupConnections();
    // Remembers the user's pick, so that a later recommendation can keep it.
    connect(widget_tool, &CutterCmbWgt::sigCutterChanged, this,
            [this](Tool tool) { m_currentTool = tool; });
    // One recommendation per finished edit, not one per keystroke.
    connect(lineEdit_start_depth, &UnitDoubleSpinBox::editingFinished, this,
            &Chamfer2DSchemeItemWgt::depthChanged);
    connect(lineEdit_end_depth, &UnitDoubleSpinBox::editingFinished, this,
            &Chamfer2DSchemeItemWgt::depthChanged);
    connect(recommend, &QPushButton::clicked, this,
            &Chamfer2DSchemeItemWgt::on_btn_RecommendTool_clicked);
    // A new card ends up with depths 0 and 3 and with Outside selected: this call overrides the
    // Inside button checked above.
    setSchemeValues(count, ids, tools, 0.0, 3.0, kChamferOutside, noTool());
    updateHeight();
    chooser()->setChooseMode(1);
}

Chamfer2DSchemeItemWgt::~Chamfer2DSchemeItemWgt() = default;

// The tool list is accepted but not used, since the combo is filled from a fresh recommendation.
void Chamfer2DSchemeItemWgt::setSchemeValues(int count, const std::vector<std::string> &ids,
                                             const QList<Tool> &, double start, double end,
                                             int direction, const Tool &tool)
{
    // While this is set, an update request raised by the writes below does not start a
    // recommendation on half-loaded values. The one call further down replaces them all.
    m_restoring = true;
    lineEdit_start_depth->setValue(start);
    lineEdit_end_depth->setValue(end);
    (direction == kChamferInside ? radioButton_in : radioButton_out)->setChecked(true);
    chooser()->setChooseObjList(ids, count, true);
    m_currentTool = toolHasName(tool) ? tool : noTool();
    m_restoring = false;
    m_recommendPending = true;
    // Silent, because loading values is not a user action. A named tool from the entry is kept;
    // without one the recommendation chooses.
    recommendTools(toolHasName(m_currentTool), SchemeToolAdvisor::kNotifySilent);
    m_recommendPending = false;
    updateHeight();
}

void Chamfer2DSchemeItemWgt::setSchemeInfo(const Chamfer2DScheme &info)
{
    Tool tool = info.toolSelected;
    // An entry without a selected tool falls back to the first of its list, and to no tool when
    // the list is empty too.
    if (!toolHasName(tool) && !info.lstTools.isEmpty())
        tool = info.lstTools.first();
    setSchemeValues(info.nSelectObjCount, info.lstSelectMashID, info.lstTools, info.startDepth,
                    info.endDepth, info.contourPosition, tool);
}

Chamfer2DScheme Chamfer2DSchemeItemWgt::schemeInfo() const
{
    Chamfer2DScheme info;
    info.nSelectObjCount = chooser()->chosenCount();
    info.lstSelectMashID = chooser()->selectedObjectIds();
    info.startDepth = lineEdit_start_depth->value();
    info.endDepth = lineEdit_end_depth->value();
    info.contourPosition = radioButton_in->isChecked() ? kChamferInside : kChamferOutside;
    // The tool is read from the combo, not from m_currentTool. The list gets at most this one
    // tool, so a longer list given to setSchemeInfo() does not come back.
    info.toolSelected = widget_tool->currentCutter();
    if (toolHasName(info.toolSelected))
        info.lstTools = {info.toolSelected};
    return info;
}

void Chamfer2DSchemeItemWgt::recommendTools(bool keepCurrent, int mode)
{
    // Only the distance between the two depths counts: 1 and 4 give 3, and so do 4 and 1. Equal
    // depths ask for a tool with depth 0.
    const double depth = std::abs(lineEdit_end_depth->value() - lineEdit_start_depth->value());
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    const RecommendationResult result =
        advisor.recommendChamfer2DTool(ChamferToolRequest::fromProject(depth));
    if (keepCurrent)
        fillToolComboFromResultKeepingTool(widget_tool, result, m_currentTool);
    else
        fillToolComboFromResult(widget_tool, result, m_currentTool);
    advisor.reportResult(this, result, mode);
}

void Chamfer2DSchemeItemWgt::updateRecommendation()
{
    recommendUnlessRestoring(true);
}

// A new depth may call for another tool, so the current one is not held on to here, unlike in
// updateRecommendation().
void Chamfer2DSchemeItemWgt::depthChanged()
{
    recommendUnlessRestoring(false);
}

void Chamfer2DSchemeItemWgt::recommendUnlessRestoring(bool keepCurrent)
{
    // Set before the check, so a request made during loading is recorded and not lost.
    // setSchemeValues() then runs its own recommendation and clears the flag.
    m_recommendPending = true;
    if (m_restoring)
        return;
    recommendTools(keepCurrent, SchemeToolAdvisor::kNotifyInteractive);
    m_recommendPending = false;
}

void Chamfer2DSchemeItemWgt::on_btn_RecommendTool_clicked()
{
    // Without chosen objects the user gets a warning and the combo stays as it is.
    if (chooser()->chosenCount() <= 0) {
        SchemeToolAdvisor::instance().warn(this, tr("Warning"), tr("Please select objects"));
        return;
    }
    // The combo is emptied before it is refilled, and `false` lets the recommendation replace the
    // earlier pick.
    clearToolCombo(widget_tool, m_currentTool);
    recommendUnlessRestoring(false);
}

void Chamfer2DSchemeItemWgt::showEvent(QShowEvent *event)
{
    SchemeItemFrame::showEvent(event);
    // Runs only when a recommendation is still owed, so showing the card again does not refill the
    // combo each time. It keeps the current tool and stays silent.
    if (!m_restoring && m_recommendPending) {
        recommendTools(true, SchemeToolAdvisor::kNotifySilent);
        m_recommendPending = false;
    }
}

void Chamfer2DSchemeItemWgt::updateHeight()
{
    schemeui_internal::resizeToBody(this, m_body, m_bodyLayout);
}
