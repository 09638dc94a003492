/*
 * Runs the 3D pocket item in two modes told apart by strMode: roughing works on whole objects and
 * may need a second tool for small holes, finishing works on the faces in m_faceMap. A choice
 * passes from the chooser through onChooseEnded and onChoiceCommitted, and recommendTools turns it
 * into tools for the rows. Tools are held as a Tool and an id besides the combo boxes, so a tool
 * gone from the library can still be saved. Some follow-up work waits for a zero timer and checks
 * its conditions again when that fires.
 */
#include "Pocket3DSchemeItemWgt.h"

#include "CNC3DSchemeServices.h"
#include "ObjectChooserRow.h"
#include "SchemeToolAdvisor.h"
#include "internal/SchemeItemParts.h"

#include <operations/CutterCmbWgt.h>
#include <operations/PathControlHeaderWgt.h>
#include <toolrec/PocketToolChoice.h>
#include <toolrecui/ToolComboFill.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using schemeui_internal::meshIdList;

namespace {

constexpr char kPocket3DRoughing[] = "roughing";
constexpr char kPocket3DFinishing[] = "finishing";
constexpr char kPocket3DRoughingRole[] = "3d_feature_roughing";
constexpr char kPocket3DFinishingRole[] = "3d_feature_finishing";
constexpr int kRoughingChooseMode = 7;
constexpr int kFinishingChooseMode = 8;
// Sent as the last argument of sigStartChooseObj in place of the mode the chooser passed.
constexpr int kPocket3DObjectPicking = 0;
constexpr int kPocket3DFacePicking = 1;
// Ids come from project files; the row shows no more of one than this.
constexpr int kShownMissingIdLength = 40;

// The row's tool when it has a name, else the stored one when that has a name.
QString pocket3DNamedToolId(const CutterCmbWgt *row, const Tool &stored, const QString &fallback)
{
    const Tool current = row->currentCutter();
    if (toolHasName(current))
        return current.getId();
    if (toolHasName(stored))
        return stored.getId();
    // The main tool comes with an empty fallback, the small-hole tool with its stored id, so the
    // latter keeps its id even when no named tool is at hand.
    return fallback;
}

// Empties a tool row without telling the item.
void emptyPocket3DRow(CutterCmbWgt *row)
{
    // Passing a throwaway Tool leaves the item's own m_tool and m_smallHoleTool out of the call.
    Tool none;
    clearToolCombo(row, none);
}

} // namespace

Pocket3DSchemeItemWgt::Pocket3DSchemeItemWgt(ProjectManager &project, const QString &name,
                                             const int &count, const std::vector<std::string> &ids,
                                             const QString &cutterId, QWidget *parent)
    : SchemeItemFrame(project, parent), m_count(count), m_ids(ids), m_toolId(cutterId)
{
    setObjectName(QStringLiteral("Pocket3DSchemeItemWgt"));
    setWindowTitle(tr("Form"));
    resize(284, 168);
    setMinimumWidth(284);
    m_bodyLayout = makeBody(&m_body, QStringLiteral("verticalLayout_1"));
    auto *objects = new QLabel(tr("Objects"));
    objects->setObjectName(QStringLiteral("label_1"));
    m_bodyLayout->addWidget(objects);
    btnTxtGenerateCutter = new QPushButton(tr("Recommended tools"));
    btnTxtGenerateCutter->setObjectName(QStringLiteral("btnTxtGenerateCutter"));
    btnTxtGenerateCutter->setMinimumSize(0, 32);
    btnTxtGenerateCutter->setMaximumSize(16777215, 32);
    m_bodyLayout->addWidget(btnTxtGenerateCutter);
    auto *mainLayout = new QVBoxLayout;
    mainLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    label_4 = new QLabel(tr("Main Tool"));
    label_4->setObjectName(QStringLiteral("label_4"));
    mainLayout->addWidget(label_4);
    lwCutter = new CutterCmbWgt;
    lwCutter->setObjectName(QStringLiteral("lwCutter"));
    lwCutter->setMinimumHeight(32);
    mainLayout->addWidget(lwCutter);
    m_bodyLayout->addLayout(mainLayout);
    wgtSmallHoleTool = new QWidget;
    wgtSmallHoleTool->setObjectName(QStringLiteral("wgtSmallHoleTool"));
    auto *smallLayout = new QVBoxLayout(wgtSmallHoleTool);
    smallLayout->setObjectName(QStringLiteral("verticalLayout_smallHoleTool"));
    smallLayout->setContentsMargins(0, 0, 0, 0);
    lblSmallHoleTool = new QLabel(tr("Small Hole Tool"));
    lblSmallHoleTool->setObjectName(QStringLiteral("lblSmallHoleTool"));
    smallLayout->addWidget(lblSmallHoleTool);
    lwSmallHoleCutter = new CutterCmbWgt;
    lwSmallHoleCutter->setObjectName(QStringLiteral("lwSmallHoleCutter"));
    lwSmallHoleCutter->setMinimumHeight(32);
    smallLayout->addWidget(lwSmallHoleCutter);
    m_bodyLayout->addWidget(wgtSmallHoleTool);
    buildFrame(m_body, m_bodyLayout);
    // The chooser goes right under its label.
    m_bodyLayout->removeWidget(chooser());
    m_bodyLayout->insertWidget(1, chooser());

    for (CutterCmbWgt *row : {lwCutter, lwSmallHoleCutter}) {
        row->setDeleteVisible(false);
        row->setShowCheckVisible(false);
    }
    // An explicit hide keeps the row from appearing together with its parent;
    // setSmallHoleRowVisible brings it up when it is needed.
    wgtSmallHoleTool->hide();

    // Runs before the connections are made, so filling the rows here does not call the
    // tool-changed slots.
    initialise(count, ids, schemeui_internal::libraryToolOr(cutterId, emptyTool()));
    setupConnections();
    setupItemConnections();
    setItemTitle(name);
    strItemName = name;
    chooser()->setChooseMode(kRoughingChooseMode);
}

Pocket3DSchemeItemWgt::~Pocket3DSchemeItemWgt() = default;

void Pocket3DSchemeItemWgt::setupItemConnections()
{
    // Start of a choice: roughing picks objects, finishing picks faces, whatever the chooser asked.
    disconnect(chooser(), &ObjectChooserRow::sigStartChooseObj, this, nullptr);
    // Has to follow the disconnect, which drops every link from this signal to the item and would
    // take this one as well.
    connect(chooser(), &ObjectChooserRow::sigStartChooseObj, this,
            [this](std::vector<std::string> ids, QWidget *widget, int) {
                SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
                if (isFinishing()) {
                    emit sigStartChooseObj(std::move(ids), widget, kPocket3DFacePicking);
                    // After the work area has taken the choice, so its object picking does
                    // not undo the switch to faces.
                    advisor.beginFacePicking(m_faceMap, chooser()->chosenCount());
                    return;
                }
                // Whole objects belong to no operation record yet.
                if (auto *row = qobject_cast<ObjectChooserRow *>(widget))
                    row->bindPath(nullptr);
                // Roughing gets ready before it sends the signal, the reverse of the finishing
                // order above: the old faces go and object picking begins, then the work area
                // hears of it.
                m_faceMap.clear();
                advisor.beginObjectPicking();
                emit sigStartChooseObj(std::move(ids), widget, kPocket3DObjectPicking);
            });
    handleChoiceEvents([this](bool contour) { onChooseEnded(contour); },
                       [this] { onChooseCleared(); });
    connect(chooser(), &ObjectChooserRow::sigChooseResultCommitted, this,
            [this](std::vector<std::string> ids, int count) { onChoiceCommitted(ids, count); });
    // Only an explicit confirmation starts a recommendation. A committed result alone is stored
    // and, for roughing, updates the small-hole row.
    connect(chooser(), &ObjectChooserRow::sigSelectionExplicitlyConfirmed, this,
            [this](std::vector<std::string>, int) { recommendTools(); });
    connect(btnTxtGenerateCutter, &QPushButton::clicked, this,
            &Pocket3DSchemeItemWgt::on_btn_RecommendTool_clicked);
    connect(lwCutter, &CutterCmbWgt::sigCutterChanged, this,
            &Pocket3DSchemeItemWgt::sltCurCutterChanged);
    connect(lwSmallHoleCutter, &CutterCmbWgt::sigCutterChanged, this,
            &Pocket3DSchemeItemWgt::sltCurSmallHoleCutterChanged);
}

bool Pocket3DSchemeItemWgt::isFinishing() const
{
    return strMode == QLatin1String(kPocket3DFinishing);
}

// strMode has to be set first, since isFinishing and the row's visibility read it. Finishing hides
// the small-hole row but leaves m_smallHoleToolId alone, so going from roughing to finishing and
// back shows the row again when an id is stored.
void Pocket3DSchemeItemWgt::setMode(const QString &mode)
{
    strMode = mode;
    chooser()->setChooseMode(isFinishing() ? kFinishingChooseMode : kRoughingChooseMode);
    if (isFinishing()) {
        m_smallHole = false;
        setSmallHoleRowVisible(false);
    } else if (!m_smallHoleToolId.isEmpty()) {
        m_smallHole = true;
        setSmallHoleRowVisible(true);
    }
}

// Puts the item back to the given objects and main tool and drops the small-hole tool, the refusal
// text and the faces. A caller that has its own values for those has to write them afterwards.
void Pocket3DSchemeItemWgt::initialise(const int &count, const std::vector<std::string> &ids,
                                       const Tool &tool)
{
    m_count = count;
    m_ids = ids;
    m_tool = tool;
    m_toolId = tool.getId();
    emptyPocket3DRow(lwCutter);
    if (toolHasName(m_tool)) {
        lwCutter->selectCutter(m_tool);
        // Read back so that m_tool is what the row really holds after the selection.
        m_tool = lwCutter->currentCutter();
    }
    m_smallHoleTool = emptyTool();
    m_smallHoleToolId.clear();
    m_smallHoleRefusal.clear();
    m_smallHole = false;
    emptyPocket3DRow(lwSmallHoleCutter);
    setSmallHoleRowVisible(false);
    m_faceMap.clear();
    chooser()->setChooseObjList(ids, count, true);
    updateHeight();
}

// Each id comes from its row if the tool there has a name, else from the stored tool if that has
// one. Only then does the fallback count. The small-hole id is saved in roughing mode alone.
Pocket3DScheme Pocket3DSchemeItemWgt::schemeInfo() const
{
    Pocket3DScheme info;
    info.nSelectObjCount = chooser()->chosenCount();
    info.lstSelectMashID = chooser()->selectedObjectIds();
    info.cutterID = pocket3DNamedToolId(lwCutter, m_tool, QString());
    if (strMode == QLatin1String(kPocket3DRoughing))
        info.smallHoleCutterID = pocket3DNamedToolId(lwSmallHoleCutter, m_smallHoleTool, m_smallHoleToolId);
    info.stepmesh_face_selection_map = m_faceMap;
    info.minCornerRadius = m_minCornerRadius;
    return info;
}

// The mode has to be set beforehand, because whether the small-hole tool is shown depends on
// strMode and this method does not change it. initialise goes first, since it clears the
// small-hole fields and the face map that are filled after it.
void Pocket3DSchemeItemWgt::setSchemeInfo(const Pocket3DScheme &info)
{
    initialise(info.nSelectObjCount, info.lstSelectMashID,
               schemeui_internal::libraryToolOr(info.cutterID, emptyTool()));
    // A tool gone from the library stays the record's tool until the user picks another, so
    // saving again does not drop it.
    if (!toolHasName(m_tool) && !info.cutterID.isEmpty())
        showMissingMainTool(info.cutterID);
    m_smallHoleToolId = info.smallHoleCutterID;
    m_smallHoleTool = schemeui_internal::libraryToolOr(m_smallHoleToolId, emptyTool());
    // A stored id is enough to show the row, even when the library has no tool for it and the row
    // itself stays empty.
    m_smallHole = strMode == QLatin1String(kPocket3DRoughing) && !m_smallHoleToolId.isEmpty();
    emptyPocket3DRow(lwSmallHoleCutter);
    if (toolHasName(m_smallHoleTool)) {
        lwSmallHoleCutter->selectCutter(m_smallHoleTool);
        m_smallHoleTool = lwSmallHoleCutter->currentCutter();
    }
    setSmallHoleRowVisible(m_smallHole);
    m_faceMap = info.stepmesh_face_selection_map;
    m_minCornerRadius = info.minCornerRadius;
}

RecommendationRequest Pocket3DSchemeItemWgt::buildRecommendRequest() const
{
    RecommendationRequest request;
    request.name = header()->title();
    request.stage = strMode;
    request.operation = QLatin1String(isFinishing() ? kPocket3DFinishingRole : kPocket3DRoughingRole);
    // The stored radius is not sent along; recommendTools copies the radius out of the request
    // after the main-tool step.
    request.minCornerRadius = kSchemeNoValue;
    request.meshIds = meshIdList(chooser()->selectedObjectIds());
    for (const auto &[mesh, faces] : m_faceMap)
        request.faceSelection.insert(QByteArray::fromStdString(mesh),
                                     QList<std::int32_t>(faces.begin(), faces.end()));
    request.completeFromProject();
    return request;
}

// Gets the main tool and, for roughing, the small-hole tool. Roughing first analyses the holes,
// then asks for a main tool, narrows it to what fits the objects, and only then turns to the small
// holes. Finishing asks for the main tool alone and hides the second row. m_recommending and the
// shared guard make a call that arrives during a running recommendation return at once.
void Pocket3DSchemeItemWgt::recommendTools()
{
    if (m_recommending || SchemeRecommendationGuard::active())
        return;
    m_recommending = true;
    // The destructor lowers the flag on each return below; otherwise an early exit would block
    // later recommendations for this item.
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{m_recommending};
    const SchemeRecommendationGuard running;
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    // Without objects the present tools are cleared as well, before the warning.
    if (!hasChosenObjects()) {
        clearTools();
        advisor.warn(this, tr("Warning"), tr("Please select objects"));
        return;
    }
    RecommendationRequest working = buildRecommendRequest();
    if (isFinishing()) {
        const RecommendationResult result = advisor.recommendPocket3DMainTool(working);
        m_minCornerRadius = working.minCornerRadius;
        applyMainToolResult(result);
        m_smallHole = false;
        setSmallHoleRowVisible(false);
        advisor.reportResult(this, result, 0);
        return;
    }
    const std::vector<std::string> ids = chooser()->selectedObjectIds();
    advisor.progressStep(this, 20);
    const SchemeToolAdvisor::SmallHoleAnalysis holes = advisor.analyseSmallHoles(ids);
    // Stored together with the digest below, from which hasSmallHoles later tells whether this
    // answer still applies. An empty digest never matches there.
    m_cachedSmallHoles = holes.smallHoles;
    // An analysis that could not tell the holes apart is asked again next time.
    m_selectionDigest = holes.reusable ? advisor.selectionDigest(ids) : std::string();
    advisor.progressStep(this, 60);
    RecommendationResult result = advisor.recommendPocket3DMainTool(working);
    const bool identified = std::any_of(result.tools.begin(), result.tools.end(),
                                        [](const RecommendedTool &t) { return !t.tool.getId().isEmpty(); });
    // Only a result with status 0 and at least one tool id is narrowed; anything else goes on
    // unchanged, so its error is still reported.
    if (result.status == 0 && identified) {
        // The rules size the tool by the holes; slicing the objects tells what really fits.
        QList<float> fit;
        const bool found = advisor.commonFitDiameters(ids, fit);
        result = PocketToolChoice::restrictMainTool(result, fit, found, working);
    }
    m_minCornerRadius = working.minCornerRadius;
    applyMainToolResult(result);
    advisor.progressStep(this, 80);
    m_smallHole = m_cachedSmallHoles;
    setSmallHoleRowVisible(m_smallHole);
    RecommendationResult small;
    if (m_smallHole) {
        // Built afresh, so it does not carry over what the main-tool step left in working.
        small = advisor.recommendPocket3DSmallHoleTool(buildRecommendRequest());
        fillToolComboFromResult(lwSmallHoleCutter, small, m_smallHoleTool);
        m_smallHoleToolId = toolHasName(m_smallHoleTool) ? m_smallHoleTool.getId() : QString();
        // Holds the reason for an empty small-hole row until checkSmallHoleTool builds its
        // message; it stays empty when a tool was found.
        m_smallHoleRefusal.clear();
        if (!toolHasName(m_smallHoleTool)) {
            m_smallHoleRefusal = small.error.displayText();
            if (m_smallHoleRefusal.isEmpty())
                m_smallHoleRefusal = tr("no tool in the library fits the small holes");
        }
    } else {
        clearSmallHoleTool();
    }
    advisor.progressStep(this, 95);
    advisor.progressDone(this);
    // The boxes come once the progress has closed.
    advisor.reportResult(this, result, 0);
    if (m_smallHole)
        advisor.reportResult(this, small, 0);
}

void Pocket3DSchemeItemWgt::refreshRecommendations()
{
    // Restored tools stay; the small-hole row follows the objects as they are now.
    if (hasChosenObjects() && !isFinishing())
        refreshSmallHoleState();
}

// Fills the row with a Tool made from the id, so the row has a name to show and schemeInfo still
// reads the id from it. Only the shown text is cut: an id of 50 characters appears with its first
// 40, while m_toolId and the Tool keep all 50.
void Pocket3DSchemeItemWgt::showMissingMainTool(const QString &id)
{
    m_toolId = id;
    Tool missing = emptyTool();
    missing.setId(id);
    missing.setToolName(tr("Missing tool (%1)").arg(id.left(kShownMissingIdLength)));
    lwCutter->resetCutterList(missing, {});
}

// The id is taken from m_tool after the fill, so a result without a named tool leaves it empty and
// not at the previous tool's id.
void Pocket3DSchemeItemWgt::applyMainToolResult(const RecommendationResult &result)
{
    fillToolComboFromResult(lwCutter, result, m_tool);
    m_toolId = toolHasName(m_tool) ? m_tool.getId() : QString();
}

void Pocket3DSchemeItemWgt::clearTools()
{
    clearToolCombo(lwCutter, m_tool);
    m_toolId.clear();
    clearSmallHoleTool();
}

void Pocket3DSchemeItemWgt::clearSmallHoleTool()
{
    m_smallHoleRefusal.clear();
    clearToolCombo(lwSmallHoleCutter, m_smallHoleTool);
    m_smallHoleToolId.clear();
    m_smallHole = false;
    setSmallHoleRowVisible(false);
}

// Answers from the cache while the digest of the chosen objects is not empty and equals the stored
// one. With objects a and b unchanged, a second call returns m_cachedSmallHoles without an
// analysis; once the digest differs, the holes are analysed again.
bool Pocket3DSchemeItemWgt::hasSmallHoles()
{
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    const std::vector<std::string> ids = chooser()->selectedObjectIds();
    const std::string digest = advisor.selectionDigest(ids);
    if (!digest.empty() && digest == m_selectionDigest)
        return m_cachedSmallHoles;
    m_cachedSmallHoles = advisor.hasSmallHoles(ids);
    // Taken after the analysis: reading the faces may fill records the digest covers.
    m_selectionDigest = advisor.selectionDigest(ids);
    return m_cachedSmallHoles;
}

void Pocket3DSchemeItemWgt::refreshSmallHoleState()
{
    // The order matters: the possibly costly hole analysis comes last and is reached only for
    // roughing with chosen objects.
    const bool flag = strMode == QLatin1String(kPocket3DRoughing) && hasChosenObjects() && hasSmallHoles();
    m_smallHole = flag;
    setSmallHoleRowVisible(flag);
}

bool Pocket3DSchemeItemWgt::smallHoleRowShown() const
{
    // isHidden() looks at the row's own state, so the answer holds while the item is not on
    // screen, where isVisible() would be false.
    return !wgtSmallHoleTool->isHidden();
}

// A request to show the row is granted only in roughing mode. If nothing changes it returns early
// and leaves the remembered heights alone.
void Pocket3DSchemeItemWgt::setSmallHoleRowVisible(bool show)
{
    const bool visible = show && strMode == QLatin1String(kPocket3DRoughing);
    if (smallHoleRowShown() == visible)
        return;
    wgtSmallHoleTool->setVisible(visible);
    // Both heights were taken with the row in its other state, so they are dropped before the
    // delayed updateHeight lays out the body again.
    m_expandedHeight = 0;
    m_bodyHeight = 0;
    QTimer::singleShot(0, this, [this] { updateHeight(); });
}

// Returns true when no small-hole tool is needed or a named one is there, in the row or in
// m_smallHoleTool; an id without a named tool is not enough. Both pointers may be null. They are
// reset first, so a caller does not see old text, and *ignorable remains false on each path.
bool Pocket3DSchemeItemWgt::checkSmallHoleTool(QString *message, bool *ignorable)
{
    if (message)
        message->clear();
    if (ignorable)
        *ignorable = false;
    if (strMode != QLatin1String(kPocket3DRoughing) || !hasSmallHoles())
        return true;
    if (toolHasName(lwSmallHoleCutter->currentCutter()) || toolHasName(m_smallHoleTool))
        return true;
    if (!message)
        return false;
    // Sending the user back to a button that just found nothing helps no one.
    if (m_smallHoleRefusal.isEmpty())
        *message = tr("Unselected holes smaller than 3.2 mm require a Small Hole Tool. Click "
                      "Recommended tools and select the small-hole cutter.");
    else
        *message = tr("Unselected holes smaller than 3.2 mm require a Small Hole Tool, and "
                      "Recommended tools found none:\n%1\nAdd a small tool to the tool library, "
                      "or choose one in the Small Hole Tool row.")
                       .arg(m_smallHoleRefusal);
    return false;
}

// An item with neither objects nor faces is not reported. Otherwise the id that would be saved is
// looked up, so a missing tool shown by showMissingMainTool counts as lacking.
bool Pocket3DSchemeItemWgt::lacksLibraryMainTool() const
{
    if (!hasChosenObjects() && !hasFaces(m_faceMap))
        return false;
    Tool tool;
    return !findLibraryTool(schemeInfo().cutterID, tool);
}

void Pocket3DSchemeItemWgt::on_btn_RecommendTool_clicked()
{
    // A choice still open is taken as it stands before its objects are looked at.
    chooser()->commitChoose();
    recommendTools();
}

void Pocket3DSchemeItemWgt::sltCurCutterChanged(Tool cutterInfo)
{
    m_tool = cutterInfo;
    m_toolId = cutterInfo.getId();
}

void Pocket3DSchemeItemWgt::sltCurSmallHoleCutterChanged(Tool cutterInfo)
{
    m_smallHoleTool = cutterInfo;
    // An unnamed tool blanks the id; otherwise schemeInfo would fall back on the previous tool's
    // id and save that.
    m_smallHoleToolId = toolHasName(cutterInfo) ? cutterInfo.getId() : QString();
}

// Takes the faces while the view still has them, tells the listeners, and leaves a delayed
// follow-up for a choice that ends without a committed result. endFacePicking comes after the
// signal, so receivers run while face picking has not yet been ended here.
void Pocket3DSchemeItemWgt::onChooseEnded(bool contour)
{
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    if (isFinishing()) {
        const FaceSelectionMap faces = advisor.sceneFaceSelection();
        // No faces in the view keeps the earlier choice unless face choice was really on.
        if (!faces.empty() || advisor.facePickingEnabled())
            m_faceMap = faces;
    } else {
        m_faceMap.clear();
    }
    // Raised before the signal: if a receiver commits the result, onChoiceCommitted lowers it and
    // the timer below does nothing.
    m_commitPending = true;
    // Copied before the signal goes out, so the timer can tell whether the objects have changed
    // since.
    const std::vector<std::string> chosen = chooser()->selectedObjectIds();
    emit sigEndChooseObj(contour);
    if (isFinishing())
        advisor.endFacePicking();
    // A choice ended without handing over its result (the row's own confirm button) still
    // counts its faces, and the small-hole row still follows its objects.
    QTimer::singleShot(0, this, [this, chosen] {
        if (!m_commitPending)
            return;
        m_commitPending = false;
        if (isFinishing())
            onChoiceCommitted(chooser()->selectedObjectIds(), chooser()->chosenCount());
        else if (canRefreshSmallHoleState(chosen))
            refreshSmallHoleState();
    });
}

// Stores a finished choice in the chooser, counting features for finishing and objects for
// roughing. It is reached from the chooser's signal or from the timer in onChooseEnded, and lowers
// m_commitPending so that the result is handled once.
void Pocket3DSchemeItemWgt::onChoiceCommitted(const std::vector<std::string> &ids, int count)
{
    m_commitPending = false;
    if (isFinishing()) {
        const FaceSelectionMap faces = SchemeToolAdvisor::instance().sceneFaceSelection();
        // The delayed call comes after endFacePicking, when the view may hold no faces any more;
        // the map taken in onChooseEnded then stays.
        if (!faces.empty())
            m_faceMap = faces;
        // The first positive number wins: counted features, then the chooser's count, then the
        // count passed in. An empty map, a chooser count of 0 and a passed count of 2 show 2,
        // while five counted features show 5 whatever the others say.
        int shown =
            m_faceMap.empty() ? 0 : SchemeToolAdvisor::instance().countChosenFeatures(m_faceMap);
        if (shown <= 0)
            shown = chooser()->chosenCount() > 0 ? chooser()->chosenCount() : count;
        // Without ids, the meshes that own the faces are listed instead, because the plain chooser
        // row turns an empty list into count 0 and the feature count would be lost.
        std::vector<std::string> objects = ids;
        if (objects.empty())
            for (const auto &entry : m_faceMap)
                objects.push_back(entry.first);
        chooser()->setChooseObjList(objects, shown, true);
        return;
    }
    m_faceMap.clear();
    chooser()->setChooseObjList(ids, count, true);
    // Passes the list as the chooser returns it, since the later check compares it with that same
    // call.
    refreshSmallHoleStateLater(chooser()->selectedObjectIds());
}

// Decides whether a delayed refresh still applies. A running recommendation sets the small-hole
// row itself, and a changed selection makes the request outdated. The lists are compared element
// by element, so a, b and b, a count as different.
bool Pocket3DSchemeItemWgt::canRefreshSmallHoleState(const std::vector<std::string> &chosen) const
{
    return !m_recommending && !SchemeRecommendationGuard::active() &&
           chooser()->selectedObjectIds() == chosen;
}

void Pocket3DSchemeItemWgt::refreshSmallHoleStateLater(const std::vector<std::string> &chosen)
{
    QTimer::singleShot(0, this, [this, chosen] {
        if (canRefreshSmallHoleState(chosen))
            refreshSmallHoleState();
    });
}

// Faces, radius and tools all belong to the cleared objects and go together. The signal is sent
// last, so receivers find the item already emptied.
void Pocket3DSchemeItemWgt::onChooseCleared()
{
    m_faceMap.clear();
    m_minCornerRadius = kSchemeNoValue;
    clearTools();
    // The faces recognised for a finishing choice go with it.
    if (isFinishing())
        SchemeToolAdvisor::instance().endFacePicking();
    emit sigClearChooseObj();
}

void Pocket3DSchemeItemWgt::updateHeight()
{
    schemeui_internal::layOutBodyUnderHeader(this, m_body, m_bodyLayout, m_expandedHeight,
                                             m_bodyHeight);
}

// Records the state before the body is toggled. The two height members carry the sizes from one
// toggle to the next and are shared with updateHeight.
void Pocket3DSchemeItemWgt::sltCollapsedToggled(bool isCollapsed)
{
    setCollapsedState(isCollapsed);
    schemeui_internal::toggleBodyKeepingHeights(this, m_body, m_expandedHeight, m_bodyHeight);
}
