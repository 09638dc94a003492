/*
 * Shows the 2D pocket item and keeps its tool list filled with recommended roughing and cleanup
 * tools. Depth edits, a finished choice, the button and a loaded scheme all mark m_pendingRefresh
 * and go through recommendTools, which asks the advisor and passes the answer to fillToolRows. The
 * keep or replace argument decides whether tools already in m_tools survive that. m_loading holds
 * the question back until a stored scheme is completely in place.
 */
#include "internal/Pocket2DSchemeItemWgt.h"

#include "ObjectChooserRow.h"
#include "SchemeToolAdvisor.h"
#include "internal/SchemeItemParts.h"

#include <operations/PathControlHeaderWgt.h>
#include <toolrecui/ToolComboFill.h>
#include <toolrecui/ToolListWgt.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using schemeui_internal::keptRow;
using schemeui_internal::labelledField;
using schemeui_internal::meshIdList;
using schemeui_internal::offeredRow;
using schemeui_internal::offersTool;
using schemeui_internal::pickEntryForTool;

namespace {

// Values for keepChoice: replace takes the advisor's tools alone, keep lets tools that already
// have a name stay.
constexpr int kPocketReplace = 0;
constexpr int kPocketKeep = 1;

constexpr char kRoughingTool[] = "roughing_main_tool";
constexpr char kRoughingRule[] = "2d_pocket_roughing";
constexpr char kCleanupTool[] = "cleanup_small_tool";
constexpr char kCleanupRule[] = "2d_pocket_cleanup";

} // namespace

Pocket2DSchemeItemWgt::Pocket2DSchemeItemWgt(ProjectManager &project, const QString &title,
                                             const int &count, const std::vector<std::string> &ids,
                                             const QList<Tool> &tools, QWidget *parent)
    : SchemeItemFrame(project, parent)
{
    setObjectName(QStringLiteral("Pocket2DSchemeItemWgt"));
    resize(284, 332);
    setMinimumSize(284, 332);
    setMaximumHeight(600);
    m_bodyLayout = makeBody(&m_body, QStringLiteral("verticalLayout_2"));
    auto *depths = new QWidget;
    depths->setObjectName(QStringLiteral("widget_2"));
    depths->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    depths->setMinimumHeight(130);
    auto *depthsLayout = new QVBoxLayout(depths);
    depthsLayout->setObjectName(QStringLiteral("verticalLayout_74"));
    depthsLayout->setSpacing(7);
    depthsLayout->setContentsMargins(0, 0, 0, 0);
    lineEdit_start_depth = new UnitDoubleSpinBox;
    lineEdit_start_depth->setObjectName(QStringLiteral("lineEdit_start_depth"));
    depthsLayout->addWidget(labelledField(QStringLiteral("wgt_start_depth"),
                                          QStringLiteral("label_start_depth"), tr("Start Depth"),
                                          lineEdit_start_depth));
    lineEdit_end_depth = new UnitDoubleSpinBox;
    lineEdit_end_depth->setObjectName(QStringLiteral("lineEdit_end_depth"));
    depthsLayout->addWidget(labelledField(QStringLiteral("wgt_end_depth"),
                                          QStringLiteral("label_end_depth"), tr("End Depth"),
                                          lineEdit_end_depth));
    m_bodyLayout->addWidget(depths);
    btn_RecommendTool = new QPushButton(tr("Recommended tools"));
    btn_RecommendTool->setObjectName(QStringLiteral("btn_RecommendTool"));
    btn_RecommendTool->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    btn_RecommendTool->setFixedHeight(32);
    m_bodyLayout->addWidget(btn_RecommendTool);
    widget_tool = new ToolListWgt;
    widget_tool->setObjectName(QStringLiteral("widget_tool"));
    m_bodyLayout->addWidget(widget_tool);
    buildFrame(m_body, m_bodyLayout);

    setItemTitle(title);
    // Set before initialise, because the recommendation started there carries this name in its
    // request.
    strItemName = title;
    widget_tool->setRowsDeletable(true);
    widget_tool->setAddButtonVisible(true);
    lineEdit_start_depth->setDecimals(3);
    lineEdit_end_depth->setDecimals(3);
    lineEdit_end_depth->setValue(3.0);
    widget_tool->ensureRowCount(1);
    // Comes before the connections below, so row signals sent during this first fill do not reach
    // the handlers; fillToolRows writes m_tools itself.
    initialise(count, ids, tools, 0.0, 3.0);

    setupConnections();
    // The corner radius and line spacing were measured on the objects being cleared, so they go
    // back to kSchemeNoValue together with the tool rows.
    handleChoiceEvents([this](bool contour) { sltOnChooseObjEnded(contour); }, [this] {
        m_minCornerRadius = kSchemeNoValue;
        m_minLineSpacing = kSchemeNoValue;
        resetToolRows();
        emit sigClearChooseObj();
    });
    connect(widget_tool, &ToolListWgt::sigHeightChanged, this, [this](int) { updateHeight(); });
    // schemeInfo saves m_tools and does not ask the widget, so edits in the list have to be copied
    // over here.
    connect(widget_tool, &ToolListWgt::sigToolsChanged, this,
            [this](QList<Tool> lstTools) { m_tools = lstTools; });
    connect(widget_tool, &ToolListWgt::sigIsShowCutterPath, this,
            [this](QByteArray id, QVector<int> cutters, bool show) {
                emit sigIsShowCutterPath(id.toStdString(), std::vector<int>(cutters.begin(), cutters.end()), show);
            });
    // A new depth asks in replace mode, so tools picked by hand give way to the new
    // recommendation.
    const auto depthChanged = [this] {
        m_pendingRefresh = true;
        recommendTools(true, kPocketReplace, SchemeToolAdvisor::kNotifyInteractive);
    };
    // Taken once editing ends: one recommendation per edit, not one per keystroke.
    connect(lineEdit_start_depth, &UnitDoubleSpinBox::editingFinished, this, depthChanged);
    connect(lineEdit_end_depth, &UnitDoubleSpinBox::editingFinished, this, depthChanged);
    connect(btn_RecommendTool, &QPushButton::clicked, this,
            &Pocket2DSchemeItemWgt::on_btn_RecommendTool_clicked);
    chooser()->setChooseMode(12);
}

Pocket2DSchemeItemWgt::~Pocket2DSchemeItemWgt() = default;

Pocket2DScheme Pocket2DSchemeItemWgt::schemeInfo() const
{
    Pocket2DScheme info;
    info.nSelectObjCount = chooser()->chosenCount();
    info.lstSelectMashID = chooser()->selectedObjectIds();
    info.lstTools = m_tools;
    info.startDepth = lineEdit_start_depth->value();
    info.endDepth = lineEdit_end_depth->value();
    info.sameSize = chooser()->sameDiameterChecked();
    info.minCornerRadius = m_minCornerRadius;
    info.minLineSpacing = m_minLineSpacing;
    return info;
}

// Loads in two phases. With m_loading set, initialise only stores values and asks for nothing;
// then the saved radius and spacing go in, because the request is built from them. The one
// recommendation at the end runs in keep mode, so the saved tools that have a name stay.
void Pocket2DSchemeItemWgt::setSchemeInfo(const Pocket2DScheme &info)
{
    m_loading = true;
    initialise(info.nSelectObjCount, info.lstSelectMashID, info.lstTools, info.startDepth,
               info.endDepth);
    chooser()->setSameDiameter(info.sameSize);
    m_minCornerRadius = info.minCornerRadius;
    m_minLineSpacing = info.minLineSpacing;
    m_pendingRefresh = true;
    m_loading = false;
    recommendTools(true, kPocketKeep, SchemeToolAdvisor::kNotifySilent);
}

void Pocket2DSchemeItemWgt::initialise(const int &count, const std::vector<std::string> &ids,
                                       const QList<Tool> &tools, double startDepth,
                                       double endDepth)
{
    m_tools = tools;
    {
        // The depths' own change signals would run the recommendation once per field.
        const QSignalBlocker startBlocker(lineEdit_start_depth);
        const QSignalBlocker endBlocker(lineEdit_end_depth);
        // Format 'g' with precision 6 keeps six significant digits, so 12.3456789 is handed over
        // as 12.3457.
        lineEdit_start_depth->setValueText(QString::number(startDepth, 'g', 6));
        lineEdit_end_depth->setValueText(QString::number(endDepth, 'g', 6));
    }
    chooser()->setChooseObjList(ids, count, true);
    // During a load setSchemeInfo asks by itself, once the values that follow this call are in
    // too.
    if (!m_loading) {
        m_pendingRefresh = true;
        recommendTools(true, kPocketReplace, SchemeToolAdvisor::kNotifyInteractive);
    }
    updateHeight();
}

// Asks the advisor again in keep mode, so a refresh from outside does not throw away tools that
// have a name.
void Pocket2DSchemeItemWgt::refreshRecommendations()
{
    m_pendingRefresh = true;
    recommendTools(true, kPocketKeep, SchemeToolAdvisor::kNotifyInteractive);
}

Recommendation2DRequest Pocket2DSchemeItemWgt::buildRecommendRequest() const
{
    Recommendation2DRequest request;
    request.name = strItemName;
    request.startDepth = lineEdit_start_depth->value();
    request.endDepth = lineEdit_end_depth->value();
    request.minCornerRadius = m_minCornerRadius;
    request.minLineSpacing = m_minLineSpacing;
    request.meshIds = meshIdList(chooser()->selectedObjectIds());
    request.completeFromProject();
    return request;
}

// Runs when forced or when a refresh is pending, but not while a scheme loads. Without chosen
// objects the rows are reset, even in keep mode. Both ways through clear m_pendingRefresh, so a
// later unforced call returns at once until something marks the item again.
void Pocket2DSchemeItemWgt::recommendTools(bool force, int keepChoice, int notifyMode)
{
    if (m_loading || (!force && !m_pendingRefresh))
        return;
    if (!hasChosenObjects()) {
        resetToolRows();
        m_pendingRefresh = false;
        return;
    }
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    const RecommendationResult result = advisor.recommendPocket2DTools(buildRecommendRequest());
    fillToolRows(result, keepChoice);
    advisor.reportResult(this, result, notifyMode);
    m_pendingRefresh = false;
}

// Sorts the advisor's tools into fixed places, roughing at 0 and cleanup at 1, whatever order they
// come in. Either the role or the operation is enough for a match, and roughing is tested first.
// When two entries match the same place the later one wins; a place without a match keeps a
// default entry.
std::array<RecommendedTool, 2>
Pocket2DSchemeItemWgt::splitRoleEntries(const RecommendationResult &result)
{
    std::array<RecommendedTool, 2> entries;
    for (const RecommendedTool &entry : result.tools) {
        if (entry.role == QLatin1String(kRoughingTool) ||
            entry.operation == QLatin1String(kRoughingRule))
            entries[0] = entry;
        else if (entry.role == QLatin1String(kCleanupTool) ||
                 entry.operation == QLatin1String(kCleanupRule))
            entries[1] = entry;
    }
    return entries;
}

// Fills the list in one of two ways. In keep mode with at least one named tool there is one row
// per named tool, each paired with an advisor entry. Otherwise there is one row per identified
// entry, so two at most. For example, three named tools give three rows in keep mode, while
// replace mode with only a roughing entry gives one.
void Pocket2DSchemeItemWgt::fillToolRows(const RecommendationResult &result, int keepChoice)
{
    std::array<RecommendedTool, 2> entries = splitRoleEntries(result);
    // Copied now because m_tools is cleared further down while the earlier tools are still needed.
    const QList<Tool> previous = m_tools;
    const bool keep = keepChoice == kPocketKeep;
    // From two tools on, position 0 is taken as roughing and position 1 as cleanup. The earlier
    // tool goes into its entry when the entry is empty, when its candidates include that tool, or
    // when its own tool is not identified. The advisor's tool therefore stays only if it is
    // identified and the earlier one is not on offer.
    if (keep && previous.size() >= 2) {
        for (int k = 0; k < 2; ++k) {
            if (!toolHasName(previous[k]))
                continue;
            RecommendedTool &e = entries[std::size_t(k)];
            if ((e.tool.getId().isEmpty() && e.candidates.isEmpty()) ||
                offersTool(e.candidates, previous[k]) || !toolIsIdentified(e.tool))
                e.tool = previous[k];
        }
    }
    QList<Tool> named;
    for (const Tool &tool : previous)
        if (toolHasName(tool))
            named.append(tool);

    QList<RecommendedTool> rows;
    if (keep && !named.isEmpty()) {
        const std::vector<RecommendedTool> list(entries.begin(), entries.end());
        for (int i = 0; i < named.size(); ++i)
            rows.append(keptRow(pickEntryForTool(list, named[i], i), named[i]));
    } else {
        for (const RecommendedTool &entry : entries)
            if (toolIsIdentified(entry.tool))
                rows.append(keep ? entry : offeredRow(entry));
    }
    m_tools.clear();
    // With nothing to show, the list is reset to a single row instead of being left without any.
    if (rows.isEmpty()) {
        widget_tool->resetRows(1);
        updateHeight();
        return;
    }
    widget_tool->setToolChoices(rows);
    // Rows whose tool is not identified are shown but not stored, so m_tools can be shorter than
    // the list.
    for (const RecommendedTool &row : rows)
        if (toolIsIdentified(row.tool))
            m_tools.append(row.tool);
    updateHeight();
}

void Pocket2DSchemeItemWgt::resetToolRows()
{
    m_tools.clear();
    widget_tool->resetRows(1);
    updateHeight();
}

// Empties the list and asks in replace mode, so no earlier pick survives the button. Without
// objects it only warns and leaves the rows as they are.
void Pocket2DSchemeItemWgt::on_btn_RecommendTool_clicked()
{
    if (chooser()->chosenCount() > 0) {
        m_tools.clear();
        resetToolRows();
        m_pendingRefresh = true;
        recommendTools(true, kPocketReplace, SchemeToolAdvisor::kNotifyInteractive);
        return;
    }
    SchemeToolAdvisor::instance().warn(this, tr("Warning"), tr("Please select objects"));
}

// Works in a fixed order: measure the outlines, tell the listeners, then ask for tools. The
// measurements have to be in the members by the time the delayed request is built.
void Pocket2DSchemeItemWgt::sltOnChooseObjEnded(bool bContour)
{
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    const std::vector<std::string> ids = advisor.selectedMeshIds();
    // The measurement goes into locals first, so an empty selection or a failed measureOutlines
    // leaves the earlier values standing.
    float radius = m_minCornerRadius;
    float spacing = m_minLineSpacing;
    if (!ids.empty() && advisor.measureOutlines(ids, false, &radius, &spacing)) {
        m_minCornerRadius = radius;
        m_minLineSpacing = spacing;
    }
    emit sigEndChooseObj(bContour);
    // A zero timer fires once control is back in the event loop, after the direct receivers of
    // sigEndChooseObj have finished. Having this as its context, it is dropped if the item is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_pendingRefresh = true;
        recommendTools(true, kPocketReplace, SchemeToolAdvisor::kNotifyInteractive);
    });
}

void Pocket2DSchemeItemWgt::showEvent(QShowEvent *event)
{
    SchemeItemFrame::showEvent(event);
    // Not forced, so showing the item asks the advisor only if a refresh is still pending.
    recommendTools(false, kPocketKeep, SchemeToolAdvisor::kNotifySilent);
}

void Pocket2DSchemeItemWgt::updateHeight()
{
    schemeui_internal::resizeToBody(this, m_body, m_bodyLayout);
}
