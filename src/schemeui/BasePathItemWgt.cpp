/*
 * Shows a scheme step's objects and tools in a collapsible frame and fetches tool recommendations
 * for them. Tools reach the item through scheme data, edits in the tool list or a recommendation,
 * and m_appliedTools keeps the set that schemeInfo() writes back. recommendTools() branches on
 * strMode: finishing items pick from a shared list by their row, others query the advisor by title
 * and stage. Changes to the content or the tool list's height lead to updateHeight(), which fixes
 * the frame's size and announces it.
 */
#include "BasePathItemWgt.h"

#include "ObjectChooserRow.h"
#include "SchemeToolAdvisor.h"

#include <operations/PathControlHeaderWgt.h>
#include <toolrec/RecommendationReport.h>
#include <toolrecui/ToolListWgt.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr char kFinishing[] = "finishing";
// The one mode in which a failure may go to a collector instead of being reported directly.
constexpr int kBatchMode = 1;

} // namespace

BasePathItemWgt::BasePathItemWgt(ProjectManager &project, const QString &title, const int &count,
                                 const std::vector<std::string> &ids, const QList<Tool> &tools,
                                 QWidget *parent)
    : SchemeItemFrame(project, parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BasePathItemWgt"));
    resize(302, 169);
    setMinimumSize(284, 0);
    setWindowTitle(tr("Form"));
    outerLayout()->setObjectName(QStringLiteral("verticalLayout_2"));
    m_bodyLayout = makeBody(&m_body, QStringLiteral("verticalLayout"));
    m_bodyLayout->setSpacing(12);
    // Only the top margin that makeBody() set is kept; the other three are replaced.
    const int top = m_bodyLayout->contentsMargins().top();
    m_bodyLayout->setContentsMargins(16, top, 16, 20);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    btn_RecommendTool = new QPushButton(tr("Recommended tools"));
    btn_RecommendTool->setObjectName(QStringLiteral("btn_RecommendTool"));
    btn_RecommendTool->setMinimumSize(200, 30);
    horizontalLayout->addWidget(btn_RecommendTool);
    m_bodyLayout->addLayout(horizontalLayout);
    widget_tool = new ToolListWgt;
    widget_tool->setObjectName(QStringLiteral("widget_tool"));
    widget_tool->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Where the rules recommend no tool the user adds a row and takes one from the library;
    // without it the item could never get a tool and its step never passed.
    widget_tool->setAddButtonVisible(true);
    m_bodyLayout->addWidget(widget_tool);
    buildFrame(m_body, m_bodyLayout);

    setItemTitle(title);
    // Keeps the construction title, while the header's title may later be changed by the user.
    strItemName = title;
    // Runs before the connections below, so filling the list here does not come back through the
    // sigToolsChanged handler.
    setSchemeData(count, ids, tools);

    setupConnections();
    connect(widget_tool, &ToolListWgt::sigHeightChanged, this, [this](int) { updateHeight(); });
    // Keeps m_appliedTools in step with edits made in the list; without it schemeInfo() would
    // return the tools from before the edit.
    connect(widget_tool, &ToolListWgt::sigToolsChanged, this,
            [this](QList<Tool> lstTools) { m_appliedTools = lstTools; });
    connect(widget_tool, &ToolListWgt::sigIsShowCutterPath, this,
            [this](QByteArray id, QVector<int> cutters, bool show) {
                emit sigIsShowCutterPath(id.toStdString(),
                                         std::vector<int>(cutters.begin(), cutters.end()), show);
            });
    connect(btn_RecommendTool, &QPushButton::clicked, this,
            &BasePathItemWgt::on_btn_RecommendTool_clicked);
    chooser()->setChooseMode(1);
}

BasePathItemWgt::~BasePathItemWgt() = default;

void BasePathItemWgt::setSchemeData(const int &count, const std::vector<std::string> &ids,
                                    const QList<Tool> &tools)
{
    m_appliedTools = tools;
    chooser()->setChooseObjList(ids, count, true);
    widget_tool->selectTools(m_appliedTools);
    updateHeight();
}

void BasePathItemWgt::setSchemeInfo(const BaseScheme &info)
{
    setSchemeData(info.nSelectObjCount, info.lstSelectMashID, info.lstTools);
}

// Reads the tools from m_appliedTools, whereas tools() asks the list widget itself.
BaseScheme BasePathItemWgt::schemeInfo() const
{
    BaseScheme info;
    info.nSelectObjCount = chooser()->chosenCount();
    info.lstSelectMashID = chooser()->selectedObjectIds();
    info.lstTools = m_appliedTools;
    return info;
}

QList<Tool> BasePathItemWgt::tools() const
{
    return widget_tool->tools();
}

QList<RecommendedTool> BasePathItemWgt::toolChoices() const
{
    return widget_tool->choices();
}

void BasePathItemWgt::setToolChoices(const QList<RecommendedTool> &choices)
{
    applyChoices(choices);
}

// Does not write m_appliedTools; that follows only if the list emits sigToolsChanged.
void BasePathItemWgt::selectTools(const QList<Tool> &tools)
{
    widget_tool->selectTools(tools);
}

// m_appliedTools is rebuilt after the list is filled, so it ends with one tool per choice, in
// order, whatever the list signalled meanwhile. Choices whose tool has no id are included.
void BasePathItemWgt::applyChoices(const QList<RecommendedTool> &choices)
{
    widget_tool->setToolChoices(choices);
    m_appliedTools.clear();
    for (const RecommendedTool &choice : choices)
        m_appliedTools.append(choice.tool);
}

// Both layouts are invalidated first so that the size hint is computed from the current content.
// Expanded, a body hint of 120 with spacing 0 and a header of 40 gives 120 + 0 + 40 + 2 = 162;
// collapsed, the height is the header's 40. The signal goes out even when the height is unchanged.
void BasePathItemWgt::updateHeight()
{
    outerLayout()->invalidate();
    m_bodyLayout->invalidate();
    if (isCollapsed()) {
        setFixedHeight(header()->height());
    } else {
        m_bodyLayout->activate();
        const int h = m_bodyLayout->sizeHint().height();
        m_body->setFixedHeight(h);
        setFixedHeight(h + outerLayout()->spacing() + header()->height() + 2);
    }
    emit sigHeightChanged(size());
}

void BasePathItemWgt::sltChangDisplayState(bool state)
{
    if (auto *show = header()->findChild<QCheckBox *>(QStringLiteral("chkIsShowKnife"))) {
        // Blocks the box's signals so that mirroring a state set elsewhere does not look like a
        // click by the user.
        const QSignalBlocker quiet(show);
        show->setChecked(state);
    }
}

void BasePathItemWgt::on_btn_RecommendTool_clicked()
{
    if (chooser()->chosenCount() > 0) {
        recommendTools(0, nullptr);
        return;
    }
    SchemeToolAdvisor::instance().warn(this, tr("Warning"), tr("Please select objects"));
}

void BasePathItemWgt::recommendTools(int mode, RecommendationErrorCollector *collector)
{
    if (strMode == QLatin1String(kFinishing)) {
        recommendFinishingTool(mode);
        return;
    }
    // The header's name, which the user may have changed since the item was made.
    const RecommendationResult result =
        SchemeToolAdvisor::instance().recommendForToolpath(header()->title(), strMode);
    // Status 0 alone is not enough: at least one tool must have an id. The first such tool
    // triggers applying the whole list, so rows without an id are kept as well. A result with no
    // identified tool goes on to the failure handling below.
    if (result.status == 0) {
        for (const RecommendedTool &choice : result.tools) {
            if (choice.tool.getId().isEmpty())
                continue;
            applyChoices(result.tools);
            return;
        }
    }
    if (collector && mode == kBatchMode)
        collector->add(result, static_cast<unsigned>(mode));
    else
        SchemeToolAdvisor::instance().reportResult(this, result, mode);
}

// Climbs the parents because a list widget holds its item widgets inside a viewport, not as direct
// children. An item not found in the list also gives 0, so 0 does not prove that it is the first
// row.
int BasePathItemWgt::listRow() const
{
    QWidget *up = parentWidget();
    while (up && !qobject_cast<QListWidget *>(up))
        up = up->parentWidget();
    auto *list = qobject_cast<QListWidget *>(up);
    if (!list)
        return 0;
    for (int row = 0; row < list->count(); ++row)
        if (list->itemWidget(list->item(row)) == this)
            return row;
    return 0;
}

void BasePathItemWgt::recommendFinishingTool(int mode)
{
    const QList<RecommendedTool> choices = SchemeToolAdvisor::instance().reliefFinishingChoices();
    if (!choices.isEmpty()) {
        // Item rows and choices are paired by position. With 3 choices, row 1 takes choices[1],
        // while row 5 is out of range and takes choices[0].
        int row = listRow();
        if (row >= choices.size())
            row = 0;
        const RecommendedTool &choice = choices[row];
        // A choice without a tool is still accepted when it has candidates, as the user can then
        // pick one in the row.
        if (!choice.tool.getId().isEmpty() || !choice.candidates.isEmpty()) {
            applyChoices({choice});
            return;
        }
    }
    // No advisor result exists on this branch, so a failed one is filled in by hand to go through
    // the same reporting as the others.
    RecommendationResult failed;
    failed.status = 1;
    failed.error.toolpathName = header()->title();
    failed.error.stage = strMode;
    failed.error.code = 1;
    failed.error.message = tr("No suitable finishing tool found.");
    SchemeToolAdvisor::instance().reportResult(this, failed, mode);
}
