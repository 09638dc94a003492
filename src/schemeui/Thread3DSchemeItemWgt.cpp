/*
 * Builds and runs the form for one 3D thread operation: the chosen holes, the thread cutter, and
 * an optional opening path made with a milling cutter or a drill bit. A finished choice fills
 * m_faceSet, analyseHoles() reduces it to diameters and a depth, and the update methods turn those
 * figures into requests to SchemeToolAdvisor whose results fill the two tool rows. The thread tool
 * has to be settled before the pilot tool, because the drill request takes its diameter from
 * m_threadTool. m_loading holds back the recommendations while values are being restored, and
 * m_pendingRefresh lets showEvent() make up for one that was put off. setSchemeInfo() and
 * schemeInfo() move the same state in from and out to a Thread3DScheme.
 */
#include "internal/Thread3DSchemeItemWgt.h"

#include "CNC3DSchemeServices.h"
#include "ObjectChooserRow.h"
#include "internal/SchemeItemParts.h"

#include <operations/CutterCmbWgt.h>
#include <operations/PathControlHeaderWgt.h>
#include <project/ProjectManager.h>
#include <toolrecui/ToolComboFill.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Passed as keepChoice to the update methods. They compare it with kThread3DKeep, so any other
// value means that the current tool may be replaced.
constexpr int kThread3DReplace = 0;
constexpr int kThread3DKeep = 1;
constexpr int kThread3DChooseMode = 3;
constexpr int kThread3DHoleChoice = 1;
// A named tool of another type shows 0.00mm as pilot diameter when it is loaded by initialise() or
// picked in the thread row.
constexpr int kThreadToolType = 6;
constexpr char kThread3DOperation[] = "3D Thread";
// Hole diameters closer than this are one thread size.
constexpr double kSameDiameter = 0.05;

QLabel *thread3DLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

} // namespace

Thread3DSchemeItemWgt::Thread3DSchemeItemWgt(ProjectManager &project, const QString &title,
                                             const int &count, const std::vector<std::string> &ids,
                                             const QString &threadToolId,
                                             const QString &pilotToolId, QWidget *parent)
    : SchemeItemFrame(project, parent), m_count(count), m_ids(ids), m_threadTool(emptyTool()),
      m_pilotTool(emptyTool())
{
    setObjectName(QStringLiteral("Thread3DSchemeItemWgt"));
    setWindowTitle(tr("Form"));
    resize(284, 406);
    setMinimumWidth(284);
    // The vertical policy is Fixed because the height is set in code, by the collapse handler and
    // the height fitting, and not negotiated by the parent layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_bodyLayout = makeBody(&m_body, QStringLiteral("verticalLayout_1"));
    m_bodyLayout->setAlignment(Qt::AlignTop);
    m_bodyLayout->addWidget(thread3DLabel(QStringLiteral("label_1"), tr("Objects")));
    btnTxtGenerateCutter = new QPushButton(tr("Recommended tools"));
    btnTxtGenerateCutter->setObjectName(QStringLiteral("btnTxtGenerateCutter"));
    btnTxtGenerateCutter->setFixedHeight(32);
    m_bodyLayout->addWidget(btnTxtGenerateCutter);
    auto *threadLayout = new QVBoxLayout;
    threadLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    threadLayout->addWidget(
        thread3DLabel(QStringLiteral("label_4"), tr("Threaded cutter specifications")));
    lwCutter = new CutterCmbWgt;
    lwCutter->setObjectName(QStringLiteral("lwCutter"));
    lwCutter->setMinimumHeight(32);
    threadLayout->addWidget(lwCutter);
    m_bodyLayout->addLayout(threadLayout);
    auto *pilotLayout = new QHBoxLayout;
    pilotLayout->setObjectName(QStringLiteral("horizontalLayout"));
    pilotLayout->addWidget(thread3DLabel(QStringLiteral("label_5"), tr("Pilot hole diameter:")));
    label = thread3DLabel(QStringLiteral("label"), QStringLiteral("0.00mm"));
    QFont plain = label->font();
    plain.setWeight(QFont::Normal);
    label->setFont(plain);
    pilotLayout->addWidget(label);
    pilotLayout->addStretch();
    m_bodyLayout->addLayout(pilotLayout);
    auto *switchLayout = new QVBoxLayout;
    switchLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    chkSwitch_enableDrilling = new QCheckBox(tr("Set the drilling path"));
    chkSwitch_enableDrilling->setObjectName(QStringLiteral("chkSwitch_enableDrilling"));
    chkSwitch_enableDrilling->setMinimumHeight(25);
    chkSwitch_enableDrilling->setChecked(true);
    switchLayout->addWidget(chkSwitch_enableDrilling);
    m_bodyLayout->addLayout(switchLayout);
    widgetEnableDrilling = new QWidget;
    widgetEnableDrilling->setObjectName(QStringLiteral("widgetEnableDrilling"));
    widgetEnableDrilling->setMinimumHeight(0);
    auto *drillLayout = new QVBoxLayout(widgetEnableDrilling);
    drillLayout->setObjectName(QStringLiteral("verticalLayout_5"));
    drillLayout->setContentsMargins(9, 9, 9, 9);
    drillLayout->setAlignment(Qt::AlignTop);
    drillLayout->addWidget(
        thread3DLabel(QStringLiteral("label_6"), tr("Select the drilling method")));
    auto *methods = new QHBoxLayout;
    methods->setObjectName(QStringLiteral("horizontalLayout_2"));
    rbnMilling = new QRadioButton(tr("Milling Cuts"));
    rbnMilling->setObjectName(QStringLiteral("rbnMilling"));
    rbnMilling->setChecked(true);
    rbnDrill = new QRadioButton(tr("Drill Bit"));
    rbnDrill->setObjectName(QStringLiteral("rbnDrill"));
    methods->addWidget(rbnMilling);
    methods->addWidget(rbnDrill);
    methods->addStretch();
    drillLayout->addLayout(methods);
    btnTxtGenerateDrillCutter = new QPushButton(tr("Recommended tools"));
    btnTxtGenerateDrillCutter->setObjectName(QStringLiteral("btnTxtGenerateDrillCutter"));
    btnTxtGenerateDrillCutter->setFixedHeight(32);
    drillLayout->addWidget(btnTxtGenerateDrillCutter);
    lwDrill = new CutterCmbWgt;
    lwDrill->setObjectName(QStringLiteral("lwDrill"));
    lwDrill->setMinimumHeight(32);
    drillLayout->addWidget(lwDrill);
    m_bodyLayout->addWidget(widgetEnableDrilling);
    outerLayout()->setObjectName(QStringLiteral("verticalLayout_6"));
    scrollArea = schemeui_internal::scrollingBody(
        m_body, QStringLiteral("scrollAreaWidgetContents_2"), QStringLiteral("verticalLayout"),
        &scrollAreaWidgetContents_2);
    buildFrame(scrollArea, m_bodyLayout);
    // The chooser goes right under its label.
    m_bodyLayout->removeWidget(chooser());
    // Index 0 holds the "Objects" label, so index 1 puts the chooser between it and the
    // recommendation button. It is taken out of the layout first so that it does not stay at its
    // former position.
    m_bodyLayout->insertWidget(1, chooser());
    for (CutterCmbWgt *row : {lwCutter, lwDrill}) {
        row->setDeleteVisible(false);
        row->setShowCheckVisible(false);
    }

    // setupItemConnections() has to follow setupConnections(), since it disconnects a chooser
    // signal and can remove only links that already exist.
    setupConnections();
    setupItemConnections();
    setItemTitle(title);
    chooser()->setChooseMode(kThread3DChooseMode);
    // Milling is passed as false, so a new item starts with Drill Bit selected although rbnMilling
    // was checked during construction. The drilling switch is already on, so passing true for it
    // emits no toggled signal.
    initialise(count, ids, threadToolId, pilotToolId, true, false);
}

Thread3DSchemeItemWgt::~Thread3DSchemeItemWgt()
{
    // The pointer is set by showEvent(), so there is nothing to undo for an item that was not
    // shown inside a list.
    if (m_viewport)
        m_viewport->removeEventFilter(this);
}

void Thread3DSchemeItemWgt::setupItemConnections()
{
    ObjectChooserRow *row = chooser();
    // A null slot drops every link from this signal to this object, so that sltStartChooseObj() is
    // the one handler left and a start is not processed twice.
    disconnect(row, &ObjectChooserRow::sigStartChooseObj, this, nullptr);
    connect(row, &ObjectChooserRow::sigStartChooseObj, this,
            &Thread3DSchemeItemWgt::sltStartChooseObj);
    handleChoiceEvents([this](bool contour) { sltOnChooseObjEnded(contour); },
                       [this] { onChoiceCleared(); });
    // The arguments of the signal are ignored: applyCommittedChoice() derives the ids and the
    // count from m_faceSet, which therefore has to be up to date by then.
    connect(row, &ObjectChooserRow::sigChooseResultCommitted, this,
            [this](std::vector<std::string>, int) { applyCommittedChoice(); });
    schemeui_internal::connectHoleMatchSwitches(this, row);
    connect(lwCutter, &CutterCmbWgt::sigCutterChanged, this,
            &Thread3DSchemeItemWgt::sltCurCutterChanged);
    connect(lwDrill, &CutterCmbWgt::sigCutterChanged, this,
            &Thread3DSchemeItemWgt::sltCurDrillChanged);
    connect(btnTxtGenerateCutter, &QPushButton::clicked, this,
            &Thread3DSchemeItemWgt::on_btnTxtGenerateCutter_clicked);
    connect(btnTxtGenerateDrillCutter, &QPushButton::clicked, this,
            &Thread3DSchemeItemWgt::on_btnTxtGenerateDrillCutter_clicked);
    connect(chkSwitch_enableDrilling, &QCheckBox::toggled, this,
            &Thread3DSchemeItemWgt::on_chkSwitch_enableDrilling_toggled);
    for (QRadioButton *button : {rbnMilling, rbnDrill}) {
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            // Switching between the two radio buttons emits toggled twice, once for the button
            // that goes off and once for the one that goes on. Reacting to the second kind alone
            // gives one recommendation per switch.
            if (!checked)
                return;
            onOpeningMethodToggled();
            emit sigUpdateSupport();
        });
    }
}

bool Thread3DSchemeItemWgt::drillingOn() const
{
    return chkSwitch_enableDrilling->isChecked();
}

// Loads the given values into fields and widgets with m_loading set, so that the slots triggered
// on the way do not ask for tools. The former flag value is put back afterwards: called on its
// own, the method goes on to recommend tools, while inside setSchemeInfo() the flag is still set
// and that caller does this step later.
void Thread3DSchemeItemWgt::initialise(const int &count, const std::vector<std::string> &ids,
                                       const QString &threadToolId, const QString &pilotToolId,
                                       bool drilling, bool milling)
{
    const bool wasLoading = m_loading;
    m_loading = true;
    m_count = count;
    m_ids = ids;
    m_initialDrilling = drilling;
    m_initialMilling = milling;
    // The tool already held is handed over as the fallback for the id lookup.
    m_threadTool = schemeui_internal::libraryToolOr(threadToolId, m_threadTool);
    m_pilotTool = schemeui_internal::libraryToolOr(pilotToolId, m_pilotTool);
    chkSwitch_enableDrilling->setChecked(drilling);
    widgetEnableDrilling->setVisible(drilling);
    {
        // Both buttons are blocked because onOpeningMethodToggled() clears the pilot slot when
        // milling is selected, even during loading, and would discard the pilot tool set just
        // above.
        const QSignalBlocker a(rbnMilling);
        const QSignalBlocker b(rbnDrill);
        (milling ? rbnMilling : rbnDrill)->setChecked(true);
    }
    chooser()->setChooseObjList(ids, count, true);
    btnTxtGenerateDrillCutter->show();
    showPilotDiameter(isNamedTool(m_threadTool) && m_threadTool.getToolType() == kThreadToolType
                          ? m_threadTool.getDrillDiameter()
                          : 0.0);
    m_loading = wasLoading;
    m_pendingRefresh = true;
    // This works on m_faceSet, not on the ids passed in, so a caller that brings new faces has to
    // analyse again after assigning them.
    analyseHoles();
    if (!m_loading) {
        // Thread first, then pilot: the drill request reads the pilot diameter from the thread
        // tool chosen here.
        updateThreadTool(kThread3DReplace, SchemeToolAdvisor::kNotifyInteractive);
        if (drillingOn())
            updatePilotTool(kThread3DReplace, SchemeToolAdvisor::kNotifyInteractive);
        m_pendingRefresh = false;
    }
}

// Collects the state from the widgets. The thread id falls back to m_threadTool when the row has
// no named tool; the pilot id has no such fallback, so an empty pilot row leaves drillID at its
// default. The pilot id is filled in even when drilling is switched off, so a reader has to look
// at bEnableDrilling as well.
Thread3DScheme Thread3DSchemeItemWgt::schemeInfo() const
{
    Thread3DScheme info;
    info.nSelectObjCount = chooser()->chosenCount();
    info.lstSelectMashID = chooser()->selectedObjectIds();
    info.bEnableDrilling = chkSwitch_enableDrilling->isChecked();
    info.bDrillMethod = rbnMilling->isChecked();
    info.sameDiameter = chooser()->sameDiameterChecked();
    info.sameDepth = chooser()->sameDepthChecked();
    const Tool thread = lwCutter->currentCutter();
    if (isNamedTool(thread))
        info.cutterID = thread.getId();
    else if (isNamedTool(m_threadTool))
        info.cutterID = m_threadTool.getId();
    const Tool pilot = lwDrill->currentCutter();
    if (isNamedTool(pilot))
        info.drillID = pilot.getId().trimmed();
    info.stepmesh_face_selection_map = m_faceSet;
    return info;
}

// Restores a stored scheme without interactive notices. The widgets are loaded first, then the
// face set is assigned and analysed, and the tool rows are filled last from the resulting hole
// figures.
void Thread3DSchemeItemWgt::setSchemeInfo(const Thread3DScheme &info)
{
    m_loading = true;
    // Looked up here with an empty fallback so that an id which is not found does not inherit the
    // tool of the scheme shown before. initialise() then falls back to this result.
    m_threadTool = schemeui_internal::libraryToolOr(info.cutterID, emptyTool());
    m_pilotTool = schemeui_internal::libraryToolOr(info.drillID, emptyTool());
    initialise(info.nSelectObjCount, info.lstSelectMashID, info.cutterID, info.drillID,
               info.bEnableDrilling, info.bDrillMethod);
    chooser()->setSameDiameter(info.sameDiameter);
    chooser()->setSameDepth(info.sameDepth);
    m_faceSet = info.stepmesh_face_selection_map;
    m_pendingRefresh = true;
    // Has to be cleared before the updates below, because updateMillingOpener() returns at once
    // while loading and the milling cutter row would not be filled.
    m_loading = false;
    analyseHoles();
    // A stored tool that was found is kept in its row; with no such tool the slot is open to a
    // fresh recommendation.
    updateThreadTool(isNamedTool(m_threadTool) ? kThread3DKeep : kThread3DReplace,
                     SchemeToolAdvisor::kNotifySilent);
    if (drillingOn())
        updatePilotTool(isNamedTool(m_pilotTool) ? kThread3DKeep : kThread3DReplace,
                        SchemeToolAdvisor::kNotifySilent);
    m_pendingRefresh = false;
    if (isVisible())
        updateHeight();
    else
        updateHeightLater();
}

// Asks again with the present hole figures while keeping the selected tools. During loading it
// just leaves m_pendingRefresh set and returns.
void Thread3DSchemeItemWgt::refreshRecommendations()
{
    m_pendingRefresh = true;
    if (m_loading)
        return;
    updateThreadTool(kThread3DKeep, SchemeToolAdvisor::kNotifyInteractive);
    if (drillingOn())
        updatePilotTool(kThread3DKeep, SchemeToolAdvisor::kNotifyInteractive);
    m_pendingRefresh = false;
}

// Describes the thread job from the last analyseHoles() result, so that has to be current. The
// thread cutter, the pilot drill and the milling opener all use this request;
// updateMillingOpener() alters one field of its copy.
ThreadToolRequest Thread3DSchemeItemWgt::buildRecommendInput() const
{
    const ProjectData &data = project().projectData();
    ThreadToolRequest request;
    request.name = QLatin1String(kThread3DOperation);
    request.materialId = data.stStockInfo.materialobj.materialId;
    request.chuckDiameters = data.lstClamDiameter;
    request.internalThread = true;
    request.internalThreadMinor = true;
    // True for a drilled opening only; with Milling Cuts selected it is false even though the
    // drilling path is on.
    request.pilotPathOn = chkSwitch_enableDrilling->isChecked() && rbnDrill->isChecked();
    request.millingOpening = false;
    request.selectedHoleDiameter = m_minDiameter;
    request.holeDiameters = m_diameters;
    // Set when the chosen faces gave no hole with a positive diameter. Holes of several sizes do
    // not set it; they travel in holeDiameters.
    request.mixedSpecifications = m_noValidHole;
    request.selectionMeasureA = -1.0f;
    request.selectionMeasureB = -1.0f;
    // Comes from the thread tool, not from the holes, and is 0 until a named thread tool is held.
    request.pilotDiameter = isNamedTool(m_threadTool) ? m_threadTool.getDrillDiameter() : 0.0;
    request.machiningDepth = m_largestDepth;
    return request;
}

// Uses the smallest diameter together with the largest depth, which may belong to different holes,
// so the request covers the narrowest and the deepest hole of the selection at once.
RecommendationRequest Thread3DSchemeItemWgt::buildHoleMillingRequest() const
{
    return schemeui_internal::holeMillingRequest(QLatin1String(kThread3DOperation),
                                                 chooser()->selectedObjectIds(), m_faceSet,
                                                 m_largestDepth, m_minDiameter);
}

// Recomputes the hole figures from m_faceSet, starting from zero. Without a selection or faces
// they stay zero and m_noValidHole stays false; with faces but no hole of positive diameter the
// flag becomes true. Callers can thus tell "nothing chosen" from "nothing usable chosen".
void Thread3DSchemeItemWgt::analyseHoles()
{
    m_minDiameter = 0.0;
    m_diameters.clear();
    m_noValidHole = false;
    m_largestDepth = 0.0;
    if (!hasChosenObjects() || m_faceSet.empty())
        return;
    const std::vector<ChosenHoleGroup> groups = SchemeToolAdvisor::instance().holeGroups(m_faceSet);
    if (groups.empty()) {
        m_noValidHole = true;
        return;
    }
    for (const ChosenHoleGroup &group : groups) {
        // Written as a negated comparison so that a NaN diameter is skipped along with zero and
        // negative ones. The depth of a skipped group does not count either.
        if (!(group.diameter > 0.0))
            continue;
        // The first diameter found stands for its size. Groups of 6.00, 5.00 and 5.03 give the
        // list 6.00, 5.00, since 5.03 differs from 5.00 by 0.03, which is below 0.05. Sorting then
        // yields 5.00, 6.00 and a minimum of 5.00.
        const bool known = std::any_of(m_diameters.begin(), m_diameters.end(), [&](double d) {
            return std::abs(d - group.diameter) < kSameDiameter;
        });
        if (!known)
            m_diameters.append(group.diameter);
        m_largestDepth = std::max(m_largestDepth, group.depth);
    }
    if (m_diameters.isEmpty()) {
        m_largestDepth = 0.0;
        m_noValidHole = true;
        return;
    }
    // Sorting makes the first element the smallest diameter, which the next statement relies on.
    std::sort(m_diameters.begin(), m_diameters.end());
    m_minDiameter = m_diameters.first();
}

// Negative values are shown as zero, and two decimals are always written: 6.8 becomes "6.80mm" and
// -1 becomes "0.00mm".
void Thread3DSchemeItemWgt::showPilotDiameter(double value)
{
    label->setText(QString::number(std::max(0.0, value), 'f', 2) + QStringLiteral("mm"));
}

QString Thread3DSchemeItemWgt::pilotDiameterText() const
{
    return label->text();
}

// Row and field are emptied together. If m_threadTool kept its value, schemeInfo() would fall back
// to it and report a tool that the row no longer shows.
void Thread3DSchemeItemWgt::clearThreadSlot()
{
    clearToolCombo(lwCutter, m_threadTool);
    m_threadTool = emptyTool();
}

void Thread3DSchemeItemWgt::clearPilotSlot()
{
    clearToolCombo(lwDrill, m_pilotTool);
    m_pilotTool = emptyTool();
}

// Offers the current tool as its own single candidate. This serves the cases where a tool is to be
// kept but the hole figures are not enough to ask the advisor for alternatives.
void Thread3DSchemeItemWgt::keepAlone(CutterCmbWgt *row, Tool &tool)
{
    RecommendedTool alone;
    alone.tool = tool;
    alone.candidates = {tool};
    fillToolComboKeepingTool(row, alone, tool);
}

// The tool is passed by reference to the member behind the row, so callers read that member again
// after this call instead of relying on an earlier copy.
void Thread3DSchemeItemWgt::apply(CutterCmbWgt *row, const RecommendationResult &result,
                                  Tool &tool, bool keep)
{
    if (keep)
        fillToolComboFromResultKeepingTool(row, result, tool);
    else
        fillToolComboFromResult(row, result, tool);
}

// Fills the thread row and the pilot diameter text from the figures of the last analyseHoles(); it
// does not analyse by itself. Keep retains a named tool, Replace lets the recommendation take
// over.
void Thread3DSchemeItemWgt::updateThreadTool(int keepChoice, int notifyMode)
{
    const bool keep = keepChoice == kThread3DKeep;
    // Without chosen objects neither tool has a purpose, so the pilot slot is emptied here too and
    // does not depend on a later updatePilotTool(), which does nothing while drilling is off.
    if (!hasChosenObjects()) {
        clearThreadSlot();
        showPilotDiameter(0.0);
        clearPilotSlot();
        return;
    }
    // A depth of 0 is what analyseHoles() leaves when there are no faces or no usable hole. The
    // advisor is not asked then: a kept tool stays as the single entry, otherwise the slot is
    // emptied.
    if (m_largestDepth <= 0.0) {
        if (keep && isNamedTool(m_threadTool)) {
            keepAlone(lwCutter, m_threadTool);
            showPilotDiameter(m_threadTool.getDrillDiameter());
        } else {
            clearThreadSlot();
            showPilotDiameter(0.0);
        }
        return;
    }
    const ThreadToolRequest request = buildRecommendInput();
    if (!request.holeDiameters.isEmpty() || request.mixedSpecifications) {
        SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
        const RecommendationResult result = advisor.recommendThreadTool(request);
        apply(lwCutter, result, m_threadTool, keep);
        advisor.reportResult(this, result, notifyMode);
        // Read after apply(), because filling the row can change m_threadTool.
        showPilotDiameter(isNamedTool(m_threadTool) ? m_threadTool.getDrillDiameter() : 0.0);
    } else if (keep && isNamedTool(m_threadTool)) {
        keepAlone(lwCutter, m_threadTool);
        showPilotDiameter(m_threadTool.getDrillDiameter());
    } else {
        clearThreadSlot();
        showPilotDiameter(0.0);
    }
}

// Fills the opening tool row for the selected method. Milling is passed on to
// updateMillingOpener(). For a drill bit the advisor is asked for a pilot drill, and if it offers
// none during a user action, the item switches to milling and tries that instead.
void Thread3DSchemeItemWgt::updatePilotTool(int keepChoice, int notifyMode)
{
    if (!drillingOn())
        return;
    if (rbnMilling->isChecked()) {
        updateMillingOpener(keepChoice, notifyMode);
        return;
    }
    const bool keep = keepChoice == kThread3DKeep;
    const ThreadToolRequest request = buildRecommendInput();
    // A drill is matched to the diameter given by the thread tool, so without a named one there is
    // nothing to match and the slot is emptied, even when keepChoice asks to keep.
    if (request.mixedSpecifications || !isNamedTool(m_threadTool) || m_largestDepth <= 0.0) {
        clearPilotSlot();
        return;
    }
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    const RecommendationResult result = advisor.recommendPilotDrill(request);
    apply(lwDrill, result, m_pilotTool, keep);
    // Only a successful drill result is reported here. When the search moves on to milling,
    // updateMillingOpener() reports its own result.
    if (result.status == 0 && schemeui_internal::offersIdentifiedTool(result)) {
        advisor.reportResult(this, result, notifyMode);
        return;
    }
    // A kept drill stays selected even if the advisor has no identified offer, and the opening
    // method is left alone.
    if (keep && isNamedTool(m_pilotTool))
        return;
    // Only the user's own action changes the opening method: a restore or a refresh
    // leaves the pilot slot empty, and the step asks for an opening tool before Next.
    if (notifyMode != SchemeToolAdvisor::kNotifyInteractive)
        return;
    {
        // With signals active, checking rbnMilling would run onOpeningMethodToggled(), which
        // clears the slot and starts its own milling search in addition to the one below. Since
        // the handler is bypassed, the height update and sigUpdateSupport are issued by hand.
        const QSignalBlocker a(rbnMilling);
        const QSignalBlocker b(rbnDrill);
        rbnMilling->setChecked(true);
    }
    m_initialMilling = true;
    btnTxtGenerateDrillCutter->show();
    updateHeight();
    emit sigUpdateSupport();
    updateMillingOpener(keepChoice, notifyMode);
}

// Finds the milling cutter that opens the holes. It returns without touching the row while
// loading, with drilling off or with Drill Bit selected, so callers need not check these
// themselves.
void Thread3DSchemeItemWgt::updateMillingOpener(int keepChoice, int notifyMode)
{
    if (m_loading || !drillingOn() || !rbnMilling->isChecked())
        return;
    if (!hasChosenObjects()) {
        clearPilotSlot();
        return;
    }
    // Analysed again here, so the limits below reflect the current m_faceSet whichever path led to
    // this call.
    analyseHoles();
    const bool keep = keepChoice == kThread3DKeep;
    if (m_minDiameter <= 0.0 || m_largestDepth <= 0.0 || m_noValidHole) {
        if (keep && isNamedTool(m_pilotTool))
            keepAlone(lwDrill, m_pilotTool);
        else
            clearPilotSlot();
        return;
    }
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    RecommendationRequest milling = buildHoleMillingRequest();
    // The search has two stages: the advisor first proposes tools for milling the holes as such,
    // then restrictMillingOpeningTool() narrows that result with the thread request, which is
    // marked as a milling opening.
    const RecommendationResult found = advisor.recommendHoleMillingTool(milling);
    ThreadToolRequest request = buildRecommendInput();
    request.millingOpening = true;
    const RecommendationResult result = ThreadToolChoice::restrictMillingOpeningTool(found, request);
    apply(lwDrill, result, m_pilotTool, keep);
    advisor.reportResult(this, result, notifyMode);
}

// Runs for the button that has just been switched on. The pilot slot is emptied before a new
// search because the tool in it was chosen for the other method. In the milling case this happens
// during loading as well, which is why code that restores the buttons blocks their signals.
void Thread3DSchemeItemWgt::onOpeningMethodToggled()
{
    btnTxtGenerateDrillCutter->show();
    if (rbnDrill->isChecked()) {
        if (m_loading)
            return;
        if (drillingOn()) {
            clearPilotSlot();
            updatePilotTool(kThread3DReplace, SchemeToolAdvisor::kNotifyInteractive);
        }
    } else {
        clearPilotSlot();
        if (m_loading)
            return;
        updateMillingOpener(kThread3DReplace, SchemeToolAdvisor::kNotifyInteractive);
    }
    updateHeight();
}

// Turns m_faceSet into the item's selection and recommends tools for it. It is reached either from
// the chooser's commit signal or from the timer in sltOnChooseObjEnded().
void Thread3DSchemeItemWgt::applyCommittedChoice()
{
    // Cleared first so that a timer still waiting finds nothing left to do and the choice is not
    // applied a second time.
    m_commitPending = false;
    m_ids.clear();
    // Meshes without faces are left out: with two faces on mesh A and none on mesh B, the ids
    // contain A alone. The count is not the number of ids, since it is taken from the features the
    // advisor finds in the faces.
    for (const auto &[mesh, faces] : m_faceSet)
        if (!faces.empty())
            m_ids.push_back(mesh);
    m_count = SchemeToolAdvisor::instance().countChosenFeatures(m_faceSet);
    chooser()->setChooseObjList(m_ids, m_count, true);
    analyseHoles();
    m_pendingRefresh = true;
    if (!m_loading) {
        updateThreadTool(kThread3DReplace, SchemeToolAdvisor::kNotifyInteractive);
        if (drillingOn())
            updatePilotTool(kThread3DReplace, SchemeToolAdvisor::kNotifyInteractive);
    }
    m_pendingRefresh = false;
}

// Drops the faces, the hole figures and both tools, and ends face picking. The signal goes out
// last, so that its receivers find the item already emptied.
void Thread3DSchemeItemWgt::onChoiceCleared()
{
    m_faceSet.clear();
    m_minDiameter = 0.0;
    m_diameters.clear();
    m_noValidHole = false;
    m_largestDepth = 0.0;
    SchemeToolAdvisor::instance().endFacePicking();
    clearThreadSlot();
    showPilotDiameter(0.0);
    clearPilotSlot();
    emit sigClearChooseObj();
}

// Reacts to a new tool in the thread row. The field is set first because the requests built
// further down read it. The pilot tool depended on the previous thread cutter, so it is cleared
// and searched anew, unless loading or a switched-off drilling path makes that unnecessary.
void Thread3DSchemeItemWgt::sltCurCutterChanged(Tool cutterInfo)
{
    m_threadTool = cutterInfo;
    showPilotDiameter(isNamedTool(cutterInfo) && cutterInfo.getToolType() == kThreadToolType
                          ? cutterInfo.getDrillDiameter()
                          : 0.0);
    // An empty thread slot empties the pilot slot as well, even during loading.
    if (!isNamedTool(cutterInfo)) {
        clearPilotSlot();
        return;
    }
    if (m_loading || !drillingOn())
        return;
    clearPilotSlot();
    if (rbnMilling->isChecked())
        updateMillingOpener(kThread3DReplace, SchemeToolAdvisor::kNotifyInteractive);
    else
        updatePilotTool(kThread3DReplace, SchemeToolAdvisor::kNotifyInteractive);
}

void Thread3DSchemeItemWgt::sltCurDrillChanged(Tool drillInfo)
{
    m_pilotTool = drillInfo;
}

// The incoming mode argument is ignored; the signal carries kThread3DHoleChoice in its place.
void Thread3DSchemeItemWgt::sltStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget,
                                              int)
{
    // As the drilling item: the work area starts a hole choice, the hole mode goes on top.
    emit sigStartChooseObj(std::move(lstObjID), widget, kThread3DHoleChoice);
    SchemeToolAdvisor::instance().startHoleChoice(m_faceSet, chooser()->chosenCount(),
                                                  chooser()->sameDiameterChecked(),
                                                  chooser()->sameDepthChecked(), {});
}

void Thread3DSchemeItemWgt::sltOnChooseObjEnded(bool bContour)
{
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    // The selection is taken over before endFacePicking(), while picking is still active.
    m_faceSet = advisor.sceneFaceSelection();
    advisor.endFacePicking();
    // Set before the signal is emitted, because a receiver may cause the chooser to commit during
    // that call; applyCommittedChoice() then resets the flag and the timer does nothing. The timer
    // is bound to this object, so it does not fire once the item is destroyed.
    m_commitPending = true;
    emit sigEndChooseObj(bContour);
    // As the drilling item: the choice is taken once control is back, unless the chooser
    // committed it first.
    QTimer::singleShot(0, this, [this] {
        if (m_commitPending)
            applyCommittedChoice();
    });
}

// Switching off hides the drilling part but leaves the pilot tool in place. Switching on again
// starts a new search in Replace mode, so the earlier tool is not guaranteed to come back.
void Thread3DSchemeItemWgt::on_chkSwitch_enableDrilling_toggled(bool checked)
{
    widgetEnableDrilling->setVisible(checked);
    m_pendingRefresh = true;
    if (!m_loading && drillingOn())
        updatePilotTool(kThread3DReplace, SchemeToolAdvisor::kNotifyInteractive);
    m_pendingRefresh = false;
    if (checked)
        updateHeight();
    else
        updateHeightLater();
    emit sigUpdateSupport();
}

// Works with the hole figures of the last analysis and replaces the current thread tool. With no
// chosen objects the user gets a warning and the row stays as it is.
void Thread3DSchemeItemWgt::on_btnTxtGenerateCutter_clicked()
{
    if (chooser()->chosenCount() > 0)
        updateThreadTool(kThread3DReplace, SchemeToolAdvisor::kNotifyInteractive);
    else
        SchemeToolAdvisor::instance().warn(this, tr("Warning"), tr("Please select objects"));
}

void Thread3DSchemeItemWgt::on_btnTxtGenerateDrillCutter_clicked()
{
    if (chooser()->chosenCount() <= 0) {
        SchemeToolAdvisor::instance().warn(this, tr("Warning"), tr("Please select objects"));
        return;
    }
    if (drillingOn())
        updatePilotTool(kThread3DReplace, SchemeToolAdvisor::kNotifyInteractive);
}

void Thread3DSchemeItemWgt::showEvent(QShowEvent *event)
{
    SchemeItemFrame::showEvent(event);
    // Looked up on each show until a viewport is found, since the item may first be shown outside
    // a list. Once found, the filter is not installed again.
    if (!m_viewport) {
        m_viewport = schemeui_internal::enclosingListViewport(this);
        if (m_viewport)
            m_viewport->installEventFilter(this);
    }
    // Catches up on a recommendation that was put off. Keep and silent mode are used because
    // merely showing the item should neither replace a selected tool nor notify the user.
    if (!m_loading && m_pendingRefresh) {
        updateThreadTool(kThread3DKeep, SchemeToolAdvisor::kNotifySilent);
        if (drillingOn())
            updatePilotTool(kThread3DKeep, SchemeToolAdvisor::kNotifySilent);
        m_pendingRefresh = false;
    }
    updateHeightLater();
}

// A resized viewport calls for a new height. The event is not consumed here; the base class
// decides on the return value.
bool Thread3DSchemeItemWgt::eventFilter(QObject *watched, QEvent *event)
{
    if (m_viewport && watched == m_viewport && event->type() == QEvent::Resize)
        updateHeightLater();
    return SchemeItemFrame::eventFilter(watched, event);
}

// Waits for the next pass of the event loop, so the measurement happens after the current handler
// has finished. The call is dropped if the item is destroyed before then.
void Thread3DSchemeItemWgt::updateHeightLater()
{
    QTimer::singleShot(0, this, &Thread3DSchemeItemWgt::updateHeight);
}

int Thread3DSchemeItemWgt::reportedWidth() const
{
    return schemeui_internal::reportedItemWidth(this);
}

// Collapsing shrinks the item to its header and remembers the full heights; expanding applies them
// again at once, so the list gets a usable size before the deferred updateHeight() measures the
// real one.
void Thread3DSchemeItemWgt::sltCollapsedToggled(bool isCollapsed)
{
    const int w = reportedWidth();
    const int headerHeight = header()->height();
    if (!isCollapsed) {
        setCollapsedState(false);
        scrollArea->show();
        // Skipped when no expanded height has been stored yet; the deferred update then supplies
        // the first one.
        if (m_savedScrollHeight > 0 && headerHeight < m_savedItemHeight) {
            scrollArea->setFixedHeight(m_savedScrollHeight);
            setFixedHeight(m_savedItemHeight);
            setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            updateGeometry();
            emit sigHeightChanged(QSize(w, m_savedItemHeight));
        }
        updateHeightLater();
        return;
    }
    // The heights are stored only when going from expanded to collapsed, so a repeated collapse
    // does not overwrite them with the header height. The explicit this-> is needed because the
    // parameter hides the method of the same name.
    if (!this->isCollapsed() && headerHeight < height()) {
        m_savedItemHeight = height();
        m_savedScrollHeight = scrollArea->height();
    }
    setCollapsedState(true);
    scrollArea->hide();
    setFixedHeight(headerHeight);
    emit sigHeightChanged(QSize(w, headerHeight));
}

// Fits the item to its content and stores the result for a later expand. With a header of 40 and a
// fitted scroll area of 300, the stored item height is 340.
void Thread3DSchemeItemWgt::updateHeight()
{
    if (!isCollapsed())
        widgetEnableDrilling->setVisible(chkSwitch_enableDrilling->isChecked());
    const int scrollHeight = schemeui_internal::fitScrolledBody(
        this, scrollArea, scrollAreaWidgetContents_2, m_body, m_bodyLayout);
    // A negative value means that no height was fitted, so the stored heights stay as they were.
    if (scrollHeight < 0)
        return;
    m_savedItemHeight = header()->height() + scrollHeight;
    m_savedScrollHeight = scrollHeight;
}
