/*
 * Lets the user set up one drilling operation on holes of 3D models, drilled or milled, with a
 * tool recommended for them. m_faceSet is the source of the choice: mesh ids and count are derived
 * from it, and holes already used by a 3D thread scheme are taken out. analyseHoles measures what
 * is left, recommendTools sends the measures down the drilling or the milling path, and
 * applyResult fills the tool combo. While m_loading is set no recommendation runs, and
 * m_pendingRefresh keeps one due until a recommendation gets through or showEvent asks for it.
 */
#include "Drill3DSchemeItemWgt.h"

#include "CNC3DSchemeServices.h"
#include "ObjectChooserRow.h"
#include "internal/HoleMethods.h"
#include "internal/SchemeItemParts.h"

#include <operations/CutterCmbWgt.h>
#include <operations/PathControlHeaderWgt.h>
#include <project/ProjectManager.h>
#include <toolrecui/ToolComboFill.h>
#include <widgets/CusComboBox.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using schemeui_internal::kDrillingMethod;
using schemeui_internal::kMillingMethod;

namespace {

constexpr int kDrill3DReplace = 0;
constexpr int kDrill3DKeep = 1;
constexpr int kDrillChooseMode = 4;
constexpr int kDrill3DHoleChoice = 1;
constexpr char kDrill3DOperation[] = "3D Drill";

// The advice of the drill filters as a recommendation result.
RecommendationResult drill3DResultOf(const ToolAdvice &advice)
{
    RecommendationResult result;
    result.status = advice.status;
    // Entries keep their order and alternatives become candidates, so drilling advice can go
    // through the same applyResult and reporting as milling results.
    for (const ProposedTool &entry : advice.entries) {
        RecommendedTool row;
        row.tool = entry.tool;
        row.candidates = entry.alternatives;
        result.tools.append(row);
    }
    result.error.message = advice.reason;
    result.error.reasons = advice.reasons;
    return result;
}

} // namespace

Drill3DSchemeItemWgt::Drill3DSchemeItemWgt(ProjectManager &project, const QString &title,
                                           const int &count, const std::vector<std::string> &ids,
                                           const QString &cutterId, QWidget *parent)
    : SchemeItemFrame(project, parent), m_count(count), m_ids(ids), m_tool(emptyTool()),
      m_cutterId(cutterId)
{
    setObjectName(QStringLiteral("Drill3DSchemeItemWgt"));
    setWindowTitle(tr("Form"));
    resize(284, 218);
    setMinimumSize(284, 0);
    m_bodyLayout = makeBody(&m_body, QStringLiteral("verticalLayout_1"));
    auto *objects = new QLabel(tr("Objects"));
    objects->setObjectName(QStringLiteral("label_1"));
    m_bodyLayout->addWidget(objects);
    // A label over its field, in a column of the body.
    const auto addColumn = [this](const char *layout, const char *label, const QString &text,
                                  QWidget *field) {
        auto *column = new QVBoxLayout;
        column->setObjectName(QLatin1String(layout));
        auto *caption = new QLabel(text);
        caption->setObjectName(QLatin1String(label));
        column->addWidget(caption);
        column->addWidget(field);
        m_bodyLayout->addLayout(column);
    };
    comboBox_method = new CusComboBox;
    comboBox_method->setObjectName(QStringLiteral("comboBox_method"));
    comboBox_method->setMinimumWidth(50);
    comboBox_method->addItem(tr(kDrillingMethod));
    comboBox_method->addItem(tr(kMillingMethod));
    addColumn("verticalLayout_2", "label_11", tr("Processing Method"), comboBox_method);
    btnTxtGenerateCutter = new QPushButton(tr("Recommended tools"));
    btnTxtGenerateCutter->setObjectName(QStringLiteral("btnTxtGenerateCutter"));
    btnTxtGenerateCutter->setFixedHeight(32);
    m_bodyLayout->addWidget(btnTxtGenerateCutter);
    lwCutter = new CutterCmbWgt;
    lwCutter->setObjectName(QStringLiteral("lwCutter"));
    lwCutter->setMinimumHeight(32);
    addColumn("verticalLayout_3", "label_4", tr("List of Tools"), lwCutter);
    buildFrame(m_body, m_bodyLayout);
    // The chooser goes right under its label.
    m_bodyLayout->removeWidget(chooser());
    // Position 0 is the "Objects" label, which was added to the body first.
    m_bodyLayout->insertWidget(1, chooser());
    lwCutter->setDeleteVisible(false);
    lwCutter->setShowCheckVisible(false);

    // Set ahead of initialise, which hands m_tool on as the fallback for the same id.
    m_tool = schemeui_internal::libraryToolOr(cutterId, emptyTool());
    // Runs before this item's own connections are made, so its changes to the widgets do not reach
    // the handlers; it asks for the recommendation itself. The empty method text leaves the combo
    // on its first entry, drilling.
    initialise(count, ids, cutterId, QString());
    setupConnections();
    setupItemConnections();
    setItemTitle(title);
    chooser()->setChooseMode(kDrillChooseMode);
}

Drill3DSchemeItemWgt::~Drill3DSchemeItemWgt() = default;

void Drill3DSchemeItemWgt::setupItemConnections()
{
    ObjectChooserRow *row = chooser();
    // Removes what already connects this signal to this item, so a start is handled once, by
    // sltStartChooseObj with its own arguments. It has to come after setupConnections, because a
    // connection made later would not be removed.
    disconnect(row, &ObjectChooserRow::sigStartChooseObj, this, nullptr);
    connect(row, &ObjectChooserRow::sigStartChooseObj, this,
            &Drill3DSchemeItemWgt::sltStartChooseObj);
    handleChoiceEvents([this](bool contour) { sltOnChooseObjEnded(contour); },
                       [this] { onChoiceCleared(); });
    // The ids and count sent along are ignored, as onCommittedChoice derives both from m_faceSet.
    connect(row, &ObjectChooserRow::sigChooseResultCommitted, this,
            [this](std::vector<std::string>, int) { onCommittedChoice(); });
    schemeui_internal::connectHoleMatchSwitches(this, row);
    connect(lwCutter, &CutterCmbWgt::sigCutterChanged, this,
            &Drill3DSchemeItemWgt::sltCurCutterChanged);
    connect(btnTxtGenerateCutter, &QPushButton::clicked, this,
            &Drill3DSchemeItemWgt::on_btn_RecommendTool_clicked);
    connect(comboBox_method, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { onMethodChanged(); });
}

bool Drill3DSchemeItemWgt::isDrillingMethod() const
{
    return comboBox_method->currentIndex() == 0 ||
           comboBox_method->currentText().compare(tr(kDrillingMethod), Qt::CaseInsensitive) == 0;
}

// Changes the combo without running onMethodChanged. A caller that needs its effects must bring
// them about itself, as recommendForDrilling does with m_method and sigUpdateSupport.
void Drill3DSchemeItemWgt::setMethodIndex(int index)
{
    const QSignalBlocker blocker(comboBox_method);
    comboBox_method->setCurrentIndex(index);
}

void Drill3DSchemeItemWgt::initialise(const int &count, const std::vector<std::string> &ids,
                                      const QString &cutterId, const QString &method)
{
    m_count = count;
    m_ids = ids;
    m_cutterId = cutterId;
    m_method = method;
    // During loading the face set, the recommendation and the height are left to setSchemeInfo. In
    // other cases the old faces belong to an earlier choice and are dropped.
    if (!m_loading)
        m_faceSet.clear();
    if (!cutterId.isEmpty())
        m_tool = schemeui_internal::libraryToolOr(cutterId, m_tool);
    // The stored text may come from any language; an empty or unknown one leaves the choice.
    if (!method.isEmpty())
        setMethodIndex(schemeui_internal::isMillingMethodText(method) ? 1 : 0);
    chooser()->setChooseObjList(ids, count, true);
    if (!m_loading) {
        btnTxtGenerateCutter->show();
        recommendTools(kDrill3DReplace, SchemeToolAdvisor::kNotifyInteractive);
        updateHeight();
    }
}

// Stores the choice without the holes that thread schemes use at this moment. Ids, count and face
// map all come from the same filtered set, so they agree even if m_faceSet has not been refreshed
// yet.
Drill3DScheme Drill3DSchemeItemWgt::schemeInfo() const
{
    Drill3DScheme info;
    const FaceSelectionMap faces = filteredFaces();
    std::vector<std::string> ids;
    for (const auto &[mesh, list] : faces)
        if (!list.empty())
            ids.push_back(mesh);
    info.nSelectObjCount = SchemeToolAdvisor::instance().countChosenFeatures(faces);
    info.lstSelectMashID = ids;
    info.stepmesh_face_selection_map = faces;
    info.sameDiameter = chooser()->sameDiameterChecked();
    info.sameDepth = chooser()->sameDepthChecked();
    // The tool shown in the combo goes first and m_tool steps in when that one is unnamed. If
    // neither is named, cutterID keeps its default.
    const Tool current = lwCutter->currentCutter();
    if (isNamedTool(current))
        info.cutterID = current.getId();
    else if (isNamedTool(m_tool))
        info.cutterID = m_tool.getId();
    // The English text, whatever the language: a project opened in another one still knows
    // which operation to build.
    info.drillMethod = QLatin1String(isDrillingMethod() ? kDrillingMethod : kMillingMethod);
    return info;
}

// The order matters. initialise runs under m_loading, then the stored faces are put in,
// refreshSelection derives ids and count from them, and analyseHoles measures the result.
void Drill3DSchemeItemWgt::setSchemeInfo(const Drill3DScheme &info)
{
    m_loading = true;
    m_tool = schemeui_internal::libraryToolOr(info.cutterID, emptyTool());
    initialise(info.nSelectObjCount, info.lstSelectMashID, info.cutterID, info.drillMethod);
    chooser()->setSameDiameter(info.sameDiameter);
    chooser()->setSameDepth(info.sameDepth);
    m_faceSet = info.stepmesh_face_selection_map;
    refreshSelection();
    analyseHoles();
    btnTxtGenerateCutter->show();
    updateHeight();
    m_pendingRefresh = true;
    // Must be cleared before the call below, because both recommendation paths return at once
    // while loading.
    m_loading = false;
    recommendTools(isNamedTool(m_tool) ? kDrill3DKeep : kDrill3DReplace, SchemeToolAdvisor::kNotifySilent);
}

// The mark is taken back by the recommendation itself, so a call that comes during loading leaves
// it set for showEvent.
void Drill3DSchemeItemWgt::refreshRecommendations()
{
    m_pendingRefresh = true;
    recommendTools(kDrill3DKeep, SchemeToolAdvisor::kNotifySilent);
}

DrillToolQuery Drill3DSchemeItemWgt::buildRecommendInput() const
{
    const ProjectData &data = project().projectData();
    DrillToolQuery query;
    query.operationName = QLatin1String(kDrill3DOperation);
    query.materialId = data.stStockInfo.materialobj.materialId;
    query.colletDiameters = data.lstClamDiameter;
    // Fixed at 0 because this query serves the drilling path only; milling goes through
    // buildHoleMillingRequest.
    query.method = 0;
    // One tool has to serve all chosen holes, so the smallest diameter goes together with the
    // largest depth, even if they come from different holes.
    query.diameter = m_minDiameter;
    query.depth = m_largestDepth;
    return query;
}

RecommendationRequest Drill3DSchemeItemWgt::buildHoleMillingRequest() const
{
    return schemeui_internal::holeMillingRequest(QLatin1String(kDrill3DOperation),
                                                 chooser()->selectedObjectIds(), m_faceSet,
                                                 m_largestDepth, m_minDiameter);
}

void Drill3DSchemeItemWgt::recommendTools(int keepChoice, int notifyMode)
{
    if (isDrillingMethod())
        recommendForDrilling(keepChoice, notifyMode);
    else
        recommendForMilling(keepChoice, notifyMode);
}

// Gate of both recommendation paths. With nothing chosen it clears the tool, settles the pending
// refresh and returns false; otherwise it measures anew, so the caller can rely on m_minDiameter
// and m_largestDepth matching m_faceSet.
bool Drill3DSchemeItemWgt::measureChosenHoles()
{
    if (!hasChosenObjects()) {
        clearTool();
        m_pendingRefresh = false;
        return false;
    }
    analyseHoles();
    return true;
}

void Drill3DSchemeItemWgt::recommendForDrilling(int keepChoice, int notifyMode)
{
    if (m_loading || !isDrillingMethod() || !measureChosenHoles())
        return;
    // Without a positive diameter there is nothing to ask the advisor. A keeping run leaves the
    // named tool as the sole entry, any other clears it.
    if (m_minDiameter <= 0.0) {
        if (keepChoice == kDrill3DKeep && isNamedTool(m_tool))
            keepCurrentToolAlone();
        else
            clearTool();
        m_pendingRefresh = false;
        return;
    }
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    RecommendationResult result = drill3DResultOf(advisor.recommendDrillTool(buildRecommendInput()));
    // Status 0 is not enough by itself; the result must also offer an identified tool. Only status
    // 1 in an interactive run leads to milling. Other failures go on to applyResult and are
    // reported as they are.
    const bool found = result.status == 0 && schemeui_internal::offersIdentifiedTool(result);
    if (!found && result.status == 1 && notifyMode == SchemeToolAdvisor::kNotifyInteractive) {
        // No drill fits the holes: they are milled instead, and the user is told once.
        clearTool();
        if (result.error.message.isEmpty())
            result.error.message = result.error.reasons.isEmpty()
                                       ? tr("No suitable drill tool found.")
                                       : result.error.reasons.first();
        result.error.message += tr("\nSwitched to milling.");
        advisor.reportResult(this, result, notifyMode);
        // The switch has to come before recommendForMilling, which returns at once while the combo
        // still says drilling. The combo's signal is blocked here, so the method text and
        // sigUpdateSupport are handled by hand.
        setMethodIndex(1);
        m_method = comboBox_method->currentText();
        emit sigUpdateSupport();
        recommendForMilling(kDrill3DReplace, notifyMode);
        return;
    }
    applyResult(result, keepChoice == kDrill3DKeep);
    advisor.reportResult(this, result, notifyMode);
    m_pendingRefresh = false;
}

void Drill3DSchemeItemWgt::recommendForMilling(int keepChoice, int notifyMode)
{
    if (m_loading || isDrillingMethod() || !measureChosenHoles())
        return;
    // Milling needs a depth as well as a diameter, whereas the drilling path checks the diameter
    // alone.
    if (m_minDiameter > 0.0 && m_largestDepth > 0.0) {
        SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
        RecommendationRequest request = buildHoleMillingRequest();
        const RecommendationResult result = advisor.recommendHoleMillingTool(request);
        applyResult(result, keepChoice == kDrill3DKeep);
        advisor.reportResult(this, result, notifyMode);
    } else if (keepChoice == kDrill3DKeep && isNamedTool(m_tool)) {
        keepCurrentToolAlone();
    } else {
        clearTool();
    }
    m_pendingRefresh = false;
}

void Drill3DSchemeItemWgt::applyResult(const RecommendationResult &result, bool keep)
{
    if (keep)
        fillToolComboFromResultKeepingTool(lwCutter, result, m_tool);
    else
        fillToolComboFromResult(lwCutter, result, m_tool);
    // The id follows m_tool as it stands after the fill. With no named tool it is cleared only if
    // the result offers none either.
    if (isNamedTool(m_tool))
        m_cutterId = m_tool.getId();
    else if (!result.hasTool())
        m_cutterId.clear();
}

// Shows the held tool as its own only candidate, for keeping runs in which the holes give no
// usable measure.
void Drill3DSchemeItemWgt::keepCurrentToolAlone()
{
    RecommendedTool alone;
    alone.tool = m_tool;
    alone.candidates = {m_tool};
    fillToolComboKeepingTool(lwCutter, alone, m_tool);
    m_cutterId = m_tool.getId();
}

// Combo, tool and id go together; a leftover m_tool would be written into the scheme by
// schemeInfo.
void Drill3DSchemeItemWgt::clearTool()
{
    clearToolCombo(lwCutter, m_tool);
    m_tool = emptyTool();
    m_cutterId.clear();
}

// Resets both measures first, so no chosen holes means 0 for each. Groups with diameters 0, 8 and
// 5 and depths 10, 30 and 12 give a diameter of 5 and a depth of 30: the 0 is skipped, and the two
// results come from different groups.
void Drill3DSchemeItemWgt::analyseHoles()
{
    m_minDiameter = 0.0;
    m_largestDepth = 0.0;
    if (!hasChosenObjects() || m_faceSet.empty())
        return;
    for (const ChosenHoleGroup &group : SchemeToolAdvisor::instance().holeGroups(m_faceSet)) {
        if (group.diameter > 0.0 && (m_minDiameter <= 0.0 || group.diameter < m_minDiameter))
            m_minDiameter = group.diameter;
        if (group.depth > m_largestDepth)
            m_largestDepth = group.depth;
    }
}

// Collects the holes of all 3D thread schemes in the project. The list is sorted first because
// std::unique drops only neighbouring duplicates.
std::vector<ChosenHoleKey> Drill3DSchemeItemWgt::threadSchemeFeatures() const
{
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    std::vector<ChosenHoleKey> used;
    for (const Thread3DScheme &thread : project().projectData().cnc3DScheme.lstThread3DScheme) {
        const std::vector<ChosenHoleKey> keys = advisor.holeKeys(thread.stepmesh_face_selection_map);
        used.insert(used.end(), keys.begin(), keys.end());
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

// The thread schemes are read afresh on each call, so a hole given to a thread after it was chosen
// here drops out at the next refresh.
FaceSelectionMap Drill3DSchemeItemWgt::filteredFaces() const
{
    return SchemeToolAdvisor::instance().withoutHoles(m_faceSet, threadSchemeFeatures());
}

// Brings m_faceSet, ids and count in line with the thread schemes. The result tells only whether
// faces were removed; callers that get true measure again, since the lost hole may have been the
// narrowest or the deepest.
bool Drill3DSchemeItemWgt::refreshSelection()
{
    const FaceSelectionMap filtered = filteredFaces();
    const bool changed = filtered != m_faceSet;
    m_faceSet = filtered;
    m_ids.clear();
    for (const auto &[mesh, faces] : m_faceSet)
        if (!faces.empty())
            m_ids.push_back(mesh);
    m_count = SchemeToolAdvisor::instance().countChosenFeatures(m_faceSet);
    // Telling the chooser what it already shows would end a choice the user is making.
    if (changed || chooser()->selectedObjectIds() != m_ids || chooser()->chosenCount() != m_count)
        chooser()->setChooseObjList(m_ids, m_count, true);
    return changed;
}

void Drill3DSchemeItemWgt::onCommittedChoice()
{
    // Dropped first, so the timer started in sltOnChooseObjEnded does not take the same choice
    // again.
    m_commitPending = false;
    refreshSelection();
    analyseHoles();
    m_pendingRefresh = true;
    recommendTools(kDrill3DReplace, SchemeToolAdvisor::kNotifyInteractive);
}

// Reached by changes of the combo that are not blocked, such as the user's own. If drilling is
// picked and no drill fits, the recommendation puts the combo back on milling before this method
// returns.
void Drill3DSchemeItemWgt::onMethodChanged()
{
    m_method = comboBox_method->currentText();
    btnTxtGenerateCutter->show();
    if (!m_loading)
        recommendTools(kDrill3DReplace, SchemeToolAdvisor::kNotifyInteractive);
    updateHeight();
    emit sigUpdateSupport();
}

// Faces and measures are emptied and face picking is ended before sigClearChooseObj goes out, so
// its receivers find the item already cleared.
void Drill3DSchemeItemWgt::onChoiceCleared()
{
    m_faceSet.clear();
    m_minDiameter = 0.0;
    m_largestDepth = 0.0;
    SchemeToolAdvisor::instance().endFacePicking();
    clearTool();
    emit sigClearChooseObj();
}

// The button always replaces the tool. Without objects it only warns and leaves the tool as it is.
void Drill3DSchemeItemWgt::on_btn_RecommendTool_clicked()
{
    if (chooser()->chosenCount() > 0) {
        recommendTools(kDrill3DReplace, SchemeToolAdvisor::kNotifyInteractive);
        return;
    }
    SchemeToolAdvisor::instance().warn(this, tr("Warning"), tr("Please select objects"));
}

// Tool and id change together, so a later keeping run holds on to the user's pick.
void Drill3DSchemeItemWgt::sltCurCutterChanged(Tool cutterInfo)
{
    m_tool = cutterInfo;
    m_cutterId = cutterInfo.getId();
}

void Drill3DSchemeItemWgt::sltStartChooseObj(std::vector<std::string>, QWidget *widget, int)
{
    // Holes that went to a thread scheme since the last choice are removed before the work area
    // shows the faces. Only the mark is set here, as the choice about to start will bring its own
    // recommendation.
    if (refreshSelection()) {
        analyseHoles();
        m_pendingRefresh = true;
    }
    // Whatever the chooser asked for, the work area picks hole faces; the hole mode and
    // the faces shown go on top of what its start set up.
    emit sigStartChooseObj(m_ids, widget, kDrill3DHoleChoice);
    SchemeToolAdvisor::instance().startHoleChoice(m_faceSet, chooser()->chosenCount(),
                                                  chooser()->sameDiameterChecked(),
                                                  chooser()->sameDepthChecked(),
                                                  threadSchemeFeatures());
}

void Drill3DSchemeItemWgt::sltOnChooseObjEnded(bool bContour)
{
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    // The scene's selection is taken before picking is ended, and thread holes are left out from
    // the start.
    m_faceSet = advisor.withoutHoles(advisor.sceneFaceSelection(), threadSchemeFeatures());
    advisor.endFacePicking();
    // Set before the signal, so a commit that arrives while it is being handled can clear the mark
    // and the timer finds nothing to do.
    m_commitPending = true;
    emit sigEndChooseObj(bContour);
    // The work area hands the chooser its count during the signal; a chooser that commits
    // nothing of its own still gets the choice taken once control is back.
    QTimer::singleShot(0, this, [this] {
        if (m_commitPending)
            onCommittedChoice();
    });
}

// Thread schemes may have changed while the item was hidden, so the choice is filtered again
// first. The recommendation runs only if that removed faces or a refresh was already due, and it
// is silent and keeps the tool where it can.
void Drill3DSchemeItemWgt::showEvent(QShowEvent *event)
{
    SchemeItemFrame::showEvent(event);
    if (refreshSelection()) {
        analyseHoles();
        m_pendingRefresh = true;
    }
    if (m_pendingRefresh)
        recommendTools(kDrill3DKeep, SchemeToolAdvisor::kNotifySilent);
}

// m_expandedHeight and m_bodyHeight are shared with sltCollapsedToggled, which uses the same two
// when the body is folded or opened.
void Drill3DSchemeItemWgt::updateHeight()
{
    schemeui_internal::layOutBodyUnderHeader(this, m_body, m_bodyLayout, m_expandedHeight,
                                             m_bodyHeight);
}

void Drill3DSchemeItemWgt::sltCollapsedToggled(bool isCollapsed)
{
    setCollapsedState(isCollapsed);
    schemeui_internal::toggleBodyKeepingHeights(this, m_body, m_expandedHeight, m_bodyHeight);
}
