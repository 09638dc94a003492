/*
 * Builds the panel for one 3D contour item and keeps its path record in step with it. The user
 * chooses whole models; commitChosenModels stores them in m_path and emits a signal during which
 * the contour rings are put into that record, and the chooser then lists the rings while the
 * models live on in the record. Tool recommendations need both lists, so they come after the
 * rings. m_restoring blocks recommendations while stored values are written, and
 * m_recommendPending keeps one owed until recommendTools runs. Ring removal is signalled before
 * the ids leave the record, so that receivers can still read them.
 */
#include "internal/Contour3DSchemeItemWgt.h"

#include "CNC3DSchemeServices.h"
#include "ObjectChooserRow.h"
#include "SchemeToolAdvisor.h"
#include "internal/SchemeItemParts.h"

#include <operations/CutterCmbWgt.h>
#include <operations/PathControlHeaderWgt.h>
#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <project/operation/Contour3DPath.h>
#include <toolrecui/ToolComboFill.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using schemeui_internal::meshIdList;

namespace {

constexpr char kContour3DDefaults[] = "Contour3DPath.json";
constexpr char kDepthPickIcon[] = ":/images/ToolPath/btnChoose0Obj.svg";
// The chooser's kind for a 3D contour item: whole models whose rings are made afterwards.
constexpr int kContour3DChooseMode = 10;
// Goes into the record as its choose type whenever the rings are dropped, and is also the kind
// sent with sigStartChooseObj.
constexpr int kContour3DModelChoice = 0;

// A positive count wins, otherwise the list decides: count 0 with three ids gives 3, count 2 with
// three ids gives 2.
int contour3DCount(int count, const std::vector<std::string> &ids)
{
    return count > 0 ? count : static_cast<int>(ids.size());
}

QWidget *contour3DSwitchRow(const QString &labelName, const QString &text, QCheckBox *box)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(text);
    label->setObjectName(labelName);
    label->setMinimumHeight(18);
    layout->addWidget(label);
    box->setMinimumHeight(25);
    layout->addWidget(box);
    layout->addStretch();
    return row;
}

// The button is hidden explicitly, so showing the panel does not reveal it and the layout gives it
// no room until someone calls show().
QPushButton *contour3DPickButton(const QString &name)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setFixedSize(22, 22);
    button->setIcon(QIcon(QLatin1String(kDepthPickIcon)));
    button->setIconSize(QSize(16, 16));
    button->hide();
    return button;
}

// An empty or unknown id both give emptyTool(). The second reset discards anything a failed lookup
// may have left in the tool.
Tool contour3DLibraryTool(const QString &id)
{
    Tool tool = emptyTool();
    if (!id.isEmpty() && !findLibraryTool(id, tool))
        tool = emptyTool();
    return tool;
}

} // namespace

// Builds in a fixed order: widgets, then the path record, then the values, then the chooser and
// combo connections. The two switches are connected earlier, so a value that flips one of them
// already runs its handler.
Contour3DSchemeItemWgt::Contour3DSchemeItemWgt(ProjectManager &project, const QString &title,
                                               const int &count,
                                               const std::vector<std::string> &ids,
                                               const QString &cutterId, QWidget *parent)
    : SchemeItemFrame(project, parent), m_objCount(count), m_objIds(ids),
      m_currentTool(emptyTool()), m_cutterId(cutterId)
{
    setObjectName(QStringLiteral("Contour3DSchemeItemWgt"));
    setWindowTitle(tr("Form"));
    resize(284, 387);
    setMinimumWidth(284);
    m_bodyLayout = makeBody(&m_body, QStringLiteral("verticalLayout_1"));
    auto *objects = new QLabel(tr("Objects"));
    objects->setObjectName(QStringLiteral("label_objects"));
    m_bodyLayout->addWidget(objects);
    auto *values = new QVBoxLayout;
    values->setObjectName(QStringLiteral("verticalLayout_2"));
    // Makes one depth block, a label above a box with a pick button, and hands the three widgets
    // back through the pointer arguments so that the members are set.
    const auto depthRow = [values](const QString &name, const QString &text, QLabel **label,
                                   UnitDoubleSpinBox **box, QPushButton **pick,
                                   const QString &labelName, const QString &pickName,
                                   const QString &rowName) {
        *label = new QLabel(text);
        (*label)->setObjectName(labelName);
        values->addWidget(*label);
        *box = new UnitDoubleSpinBox;
        (*box)->setObjectName(name);
        (*box)->setFixedHeight(32);
        *pick = contour3DPickButton(pickName);
        auto *row = new QHBoxLayout;
        row->setObjectName(rowName);
        row->addWidget(*box);
        row->addWidget(*pick);
        values->addLayout(row);
    };
    depthRow(QStringLiteral("startDepth"), tr("Start Depth"), &label_1, &startDepth,
             &btnStartDepth, QStringLiteral("label_1"), QStringLiteral("btnStartDepth"),
             QStringLiteral("horizontalLayout_1"));
    depthRow(QStringLiteral("endDepth"), tr("End Depth"), &label_2, &endDepth, &btnEndDepth,
             QStringLiteral("label_2"), QStringLiteral("btnEndDepth"),
             QStringLiteral("horizontalLayout_2"));
    chkSwitch_AutoTab = new QCheckBox;
    chkSwitch_AutoTab->setObjectName(QStringLiteral("chkSwitch_AutoTab"));
    chkSwitch_AutoTab->setChecked(true);
    values->addWidget(contour3DSwitchRow(QStringLiteral("label_17"), tr("Enable Tab"), chkSwitch_AutoTab));
    chkSwitch_TCut = new QCheckBox;
    chkSwitch_TCut->setObjectName(QStringLiteral("chkSwitch_TCut"));
    chkSwitch_TCut->setChecked(true);
    values->addWidget(contour3DSwitchRow(QStringLiteral("label_18"), tr("Cut Through"), chkSwitch_TCut));
    lwCutter = schemeui_internal::addToolRow(values, tr("Recommended tools"), tr("List of Tools"),
                                             &btnTxtGenerateCutter);
    m_bodyLayout->addLayout(values);
    buildFrame(m_body, m_bodyLayout);
    // The chooser goes right under its label.
    m_bodyLayout->removeWidget(chooser());
    m_bodyLayout->insertWidget(1, chooser());
    connect(chkSwitch_AutoTab, &QCheckBox::toggled, this,
            &Contour3DSchemeItemWgt::on_chkSwitch_AutoTab_toggled);
    connect(chkSwitch_TCut, &QCheckBox::toggled, this,
            &Contour3DSchemeItemWgt::on_chkSwitch_TCut_toggled);

    // The depths stay in the record and are saved, but the contour follows the models.
    for (QWidget *hidden : {static_cast<QWidget *>(label_1), static_cast<QWidget *>(startDepth),
                            static_cast<QWidget *>(label_2), static_cast<QWidget *>(endDepth)})
        hidden->hide();
    // Has to come before setSchemeValues, which writes the models to the record only if there is
    // one.
    ensurePathRecord();
    setSchemeValues(count, ids, contour3DLibraryTool(m_cutterId), m_storedTab, m_storedCutThrough,
                    m_storedStartDepth, m_storedEndDepth);
    // Connected after the first fill, so chooser and combo signals sent while filling do not reach
    // the handlers set up there.
    initConnect();
    setItemTitle(title);
    chooser()->setChooseMode(kContour3DChooseMode);
}

Contour3DSchemeItemWgt::~Contour3DSchemeItemWgt()
{
    // Must happen in the destructor body, while the record and the chooser both still exist;
    // members are destroyed only after it.
    schemeui_internal::releaseItemRecord(project(), m_path.get(), chooser());
}

// Does nothing once a record exists, so repeated calls keep its contents.
void Contour3DSchemeItemWgt::ensurePathRecord()
{
    if (m_path)
        return;
    m_path = std::make_unique<Contour3DPath>();
    m_path->loadDefaultParams(QLatin1String(kContour3DDefaults));
    m_path->setType(PathType::kContour3D);
    m_path->setPathName(tr("3D Contour"));
    // Set after the defaults are loaded, so these values win over whatever the defaults file says.
    m_path->selectModel = true;
    m_path->keepModelOpaque = true;
    m_path->outerContourOnly = true;
    m_path->setChooseType(kContour3DModelChoice);
    clearRecordSelection();
    chooser()->bindPath(m_path.get());
}

// Meant to run once: a second call would connect several handlers twice, and each commit would
// then make the rings twice.
void Contour3DSchemeItemWgt::initConnect()
{
    // Comes first because the disconnects below undo part of what it connects; called later, it
    // would add those connections again next to the replacements.
    setupConnections();
    // With a null receiver this cuts every receiver of the delete signal, not just this widget.
    // The chooser disconnects below name this as receiver and leave others connected.
    disconnect(header(), &PathControlHeaderWgt::sigDeleteClicked, nullptr, nullptr);
    connect(header(), &PathControlHeaderWgt::sigDeleteClicked, this,
            &Contour3DSchemeItemWgt::deleteRequested);
    connect(btnTxtGenerateCutter, &QPushButton::clicked, this,
            &Contour3DSchemeItemWgt::on_btn_RecommendTool_clicked);
    disconnect(chooser(), &ObjectChooserRow::sigStartChooseObj, this, nullptr);
    // The ids carried by the signal are ignored, because they can be rings; startChoice works out
    // which ids to offer.
    connect(chooser(), &ObjectChooserRow::sigStartChooseObj, this,
            [this](std::vector<std::string>, QWidget *widget, int) { startChoice(widget); });
    handleChoiceEvents([this](bool contour) { emit sigEndChooseObj(contour); },
                       [this] { clearChoice(); });
    // This handler makes the rings but asks for no tools; the recommendation belongs to the
    // explicit confirmation connected next.
    connect(chooser(), &ObjectChooserRow::sigChooseResultCommitted, this,
            [this](std::vector<std::string>, int) { commitChosenModels(); });
    connect(chooser(), &ObjectChooserRow::sigSelectionExplicitlyConfirmed, this,
            [this](std::vector<std::string>, int) {
                m_recommendPending = true;
                recommendTools(true, false, SchemeToolAdvisor::kNotifyInteractive);
            });
    disconnect(chooser(), &ObjectChooserRow::sigClearContour, this, nullptr);
    connect(chooser(), &ObjectChooserRow::sigClearContour, this, [this] {
        // The signal naming the record goes out before the general one, and is skipped when there
        // is no record.
        if (m_path)
            emit sigClearContourForPath(m_path.get());
        emit sigClearContour();
    });
    disconnect(chooser(), &ObjectChooserRow::sigCloseChooseDlg, this, nullptr);
    connect(chooser(), &ObjectChooserRow::sigCloseChooseDlg, this, [this] {
        if (m_path)
            emit sigCloseChooseDlgForPath(m_path.get());
        emit sigCloseChooseDlg();
    });
    connect(lwCutter, &CutterCmbWgt::sigCutterChanged, this,
            &Contour3DSchemeItemWgt::sltCurCutterChanged);
}

void Contour3DSchemeItemWgt::sltChangDisplayState(bool state)
{
    header()->setAllChecked(state);
}

// Empties models and rings alike, for a cleared or removed item. dropRings is the milder form that
// keeps the models.
void Contour3DSchemeItemWgt::clearRecordSelection()
{
    if (!m_path)
        return;
    m_path->setModelMeshIds({});
    m_path->setModelObjCount(0);
    m_path->setContourMeshIds({});
    m_path->setSelectedMeshes({});
    m_path->setSelectObjCount(0);
}

void Contour3DSchemeItemWgt::resetContourSelection()
{
    if (!m_path)
        return;
    // Emitted while the ring ids are still in the record, so a directly connected receiver can
    // find the meshes to remove; dropRings then wipes them.
    if (!m_path->getContourMeshIds().empty())
        emit sigClearContourForPath(m_path.get());
    dropRings();
}

// Needs a record and does not test for one: callers check m_path first. It returns the record to
// model choice and leaves the model ids and their count alone.
void Contour3DSchemeItemWgt::dropRings()
{
    m_path->selectModel = true;
    m_path->setChooseType(kContour3DModelChoice);
    m_path->setContourMeshIds({});
    m_path->setSelectedMeshes({});
    m_path->setSelectObjCount(0);
}

// Copies the chooser's list into the record as models. It must run while the chooser holds models,
// not after commitChosenModels has put the rings there.
void Contour3DSchemeItemWgt::storeChosenModels()
{
    if (!m_path)
        return;
    // A copy, because dropRings empties the record's list; the rings are put back right after it.
    const std::vector<std::string> rings = m_path->getContourMeshIds();
    dropRings();
    m_path->setContourMeshIds(rings);
    m_path->setModelMeshIds(chooser()->selectedObjectIds());
    m_path->setModelObjCount(chooser()->chosenCount());
}

// Reopens the choice on models even though the chooser may list rings. With models {a} in the
// record and rings {r1, r2} in the chooser, the choice starts with {a}.
void Contour3DSchemeItemWgt::startChoice(QWidget *widget)
{
    project().setCurrentPath(m_path.get());
    std::vector<std::string> ids = chooser()->selectedObjectIds();
    if (m_path) {
        if (!m_path->getModelMeshIds().empty())
            ids = m_path->getModelMeshIds();
        else if (!m_path->getContourMeshIds().empty())
            ids.clear();
    }
    emit sigRequestHideSchemePreviewContours();
    // Must follow the choice of ids above, which still looks at the record's rings.
    resetContourSelection();
    emit sigStartChooseObj(ids, widget, kContour3DModelChoice);
}

// Turns the confirmed choice into rings: old rings go, the chooser's ids become the models, and
// new rings are requested. With no models it stops after the clearing.
void Contour3DSchemeItemWgt::commitChosenModels()
{
    project().setCurrentPath(m_path.get());
    if (!m_path)
        return;
    if (!m_path->getContourMeshIds().empty()) {
        emit sigClearContourForPath(m_path.get());
        m_path->setContourMeshIds({});
    }
    storeChosenModels();
    if (m_path->getModelMeshIds().empty())
        return;
    // The work area makes the rings into the record during the emission.
    emit sigGenerateContourForPath(m_path.get());
    // Read after the emission because the rings only appear in the record during it. If none were
    // made, the chooser keeps listing the models.
    const std::vector<std::string> selected = m_path->getSelectedMeshes();
    if (!selected.empty() && m_path->getSelectObjCount() > 0)
        chooser()->setChooseObjList(selected, m_path->getSelectObjCount(), true);
}

// Has the rings removed while the record still names them, then empties the record and the tool,
// and announces the cleared choice last, when the panel is already consistent.
void Contour3DSchemeItemWgt::clearChoice()
{
    project().setCurrentPath(m_path.get());
    if (m_path) {
        emit sigClearContourForPath(m_path.get());
        clearRecordSelection();
    }
    clearTool();
    emit sigClearChooseObj();
}

void Contour3DSchemeItemWgt::deleteRequested()
{
    // Nothing is taken away yet: the user may still cancel the delete.
    emit sigDeleteWdg();
}

// The second half of a delete, for when it is certain: rings are removed, the record is emptied,
// and null replaces the record as the project's current path.
void Contour3DSchemeItemWgt::removalConfirmed()
{
    if (m_path) {
        emit sigClearContourForPath(m_path.get());
        clearRecordSelection();
    }
    project().setCurrentPath(nullptr);
}

// True only if rings are recorded, all models are in the scene and at least one ring is not. With
// model m1 present and ring r2 of {r1, r2} gone it is true; if m1 is gone as well it is false, as
// nothing is left to make rings from.
bool Contour3DSchemeItemWgt::contoursNeedRegeneration() const
{
    if (!m_path || m_path->getContourMeshIds().empty())
        return false;
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    return advisor.allMeshesInScene(m_path->getModelMeshIds()) &&
           !advisor.allMeshesInScene(m_path->getContourMeshIds());
}

void Contour3DSchemeItemWgt::showEvent(QShowEvent *event)
{
    SchemeItemFrame::showEvent(event);
    if (contoursNeedRegeneration()) {
        // Copies are taken before the signals go out, so the list given to the chooser does not
        // depend on what receivers do to the record.
        const std::vector<std::string> ids = m_path->getModelMeshIds();
        const int count = contour3DCount(m_path->getModelObjCount(), ids);
        emit sigClearContourForPath(m_path.get());
        dropRings();
        chooser()->setChooseObjList(ids, count, true);
        emit sigGenerateContourForPath(m_path.get());
        // Read again after the emission to pick up the new rings. The chooser switches to them
        // only if the scene holds them all, otherwise it stays on the models.
        const std::vector<std::string> rings = m_path->getContourMeshIds();
        if (SchemeToolAdvisor::instance().allMeshesInScene(rings))
            chooser()->setChooseObjList(rings, static_cast<int>(rings.size()), true);
    }
    // Not forced, so a plain show without an owed recommendation changes nothing.
    recommendTools(false, true, SchemeToolAdvisor::kNotifySilent);
}

// The selected meshes come first and the rings are the fallback, so a record with rings but no
// selection can still be used for a recommendation.
std::vector<std::string> Contour3DSchemeItemWgt::recommendationObjectIds() const
{
    if (!m_path)
        return {};
    if (!m_path->getSelectedMeshes().empty())
        return m_path->getSelectedMeshes();
    return m_path->getContourMeshIds();
}

std::vector<std::string> Contour3DSchemeItemWgt::recommendationModelIds() const
{
    return m_path ? m_path->getModelMeshIds() : std::vector<std::string>{};
}

// The depth fields are not passed on; cut through travels as useStockHeight. Rings and models go
// in separate lists, and completeFromProject runs last, on the filled request.
RecommendationRequest Contour3DSchemeItemWgt::buildRecommendationRequest() const
{
    RecommendationRequest request;
    request.name = header()->title();
    request.stage = QStringLiteral("contour");
    request.operation = QStringLiteral("3d_feature_contour");
    request.contourMode = QStringLiteral("boundary");
    request.useStockHeight = chkSwitch_TCut->isChecked();
    request.minCornerRadius = -1.0f;
    request.meshIds = meshIdList(recommendationObjectIds());
    request.modelMeshIds = meshIdList(recommendationModelIds());
    request.completeFromProject();
    return request;
}

// Runs if forced or owed, but never during a restore, not even when forced. That early return
// leaves m_recommendPending set, so the request is not lost; both later exits clear it.
void Contour3DSchemeItemWgt::recommendTools(bool force, bool keepCurrent, int mode)
{
    if (m_restoring || (!force && !m_recommendPending))
        return;
    // Both lists are required. Models chosen but no rings made yet means the tool is cleared and
    // the advisor is not asked.
    if (recommendationObjectIds().empty() || recommendationModelIds().empty()) {
        clearTool();
        m_recommendPending = false;
        return;
    }
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    RecommendationRequest request = buildRecommendationRequest();
    const RecommendationResult result = advisor.recommendContour3DTool(request);
    applyToolChoice(result, keepCurrent);
    advisor.reportResult(this, result, mode);
    m_recommendPending = false;
}

// The id is taken after the fill, so it follows whatever m_currentTool holds by then; a nameless
// tool gives an empty id.
void Contour3DSchemeItemWgt::applyToolChoice(const RecommendationResult &result, bool keepCurrent)
{
    if (keepCurrent)
        fillToolComboFromResultKeepingTool(lwCutter, result, m_currentTool);
    else
        fillToolComboFromResult(lwCutter, result, m_currentTool);
    m_cutterId = toolHasName(m_currentTool) ? m_currentTool.getId() : QString();
}

void Contour3DSchemeItemWgt::clearTool()
{
    clearToolCombo(lwCutter, m_currentTool);
    m_cutterId.clear();
}

// Starts the item afresh from models: the ids go to the chooser and into the record as models, and
// the rings and selection are emptied. Use setSchemeInfo to bring back an entry with its rings.
void Contour3DSchemeItemWgt::setSchemeValues(int count, const std::vector<std::string> &ids,
                                             const Tool &tool, bool tab, bool cutThrough,
                                             double start, double end)
{
    m_currentTool = tool;
    m_cutterId = tool.getId();
    m_storedTab = tab;
    m_storedCutThrough = cutThrough;
    m_storedStartDepth = start;
    m_storedEndDepth = end;
    chkSwitch_AutoTab->setChecked(tab);
    chkSwitch_TCut->setChecked(cutThrough);
    startDepth->setValue(start);
    endDepth->setValue(end);
    m_objIds.clear();
    m_objCount = 0;
    chooser()->setChooseObjList(ids, count, true);
    if (m_path) {
        m_path->setModelMeshIds(ids);
        // The count is stored as given; schemeInfo corrects a zero later by falling back to the
        // number of ids.
        m_path->setModelObjCount(count);
        m_path->setContourMeshIds({});
        m_path->setSelectedMeshes({});
        m_path->setSelectObjCount(0);
    }
    if (!m_restoring) {
        m_recommendPending = true;
        recommendTools(true, false, SchemeToolAdvisor::kNotifyInteractive);
    }
    updateHeight();
}

// Restores a stored entry, rings included. m_restoring holds back the recommendation that the
// cut-through switch would start; the tab switch still sends sigUpdateSupport if its value
// changes.
void Contour3DSchemeItemWgt::setSchemeInfo(const Contour3DScheme &stored)
{
    m_restoring = true;
    Tool tool = emptyTool();
    // An id the library no longer knows ends as emptyTool(), so the combo is cleared rather than
    // left on its earlier tool.
    if (!stored.cutterID.isEmpty())
        tool = contour3DLibraryTool(stored.cutterID);
    m_currentTool = tool;
    m_cutterId = toolHasName(tool) ? tool.getId() : QString();
    if (toolHasName(tool))
        lwCutter->selectCutter(tool);
    else
        clearToolCombo(lwCutter, m_currentTool);
    m_storedTab = stored.bAddSupportTab;
    m_storedCutThrough = stored.cutThrough;
    m_storedStartDepth = stored.startDepth;
    m_storedEndDepth = stored.endDepth;
    chkSwitch_AutoTab->setChecked(stored.bAddSupportTab);
    chkSwitch_TCut->setChecked(stored.cutThrough);
    startDepth->setValue(stored.startDepth);
    endDepth->setValue(stored.endDepth);

    std::vector<std::string> models = stored.lstModelMeshID;
    int modelCount = contour3DCount(stored.nModelObjCount, models);
    const std::vector<std::string> rings = stored.lstContourMeshID;
    std::vector<std::string> selected = stored.lstSelectMashID;
    int selectedCount = contour3DCount(stored.nSelectObjCount, selected);
    // Selection {a, b} with count 0 and no models or rings becomes models {a, b} with count 2 and
    // an empty selection. Rings {r1, r2} without a selection become the selection too, with count
    // 2.
    if (models.empty() && rings.empty() && !selected.empty()) {
        // An older entry names the models as its selection.
        models = selected;
        modelCount = selectedCount;
        selected.clear();
        selectedCount = 0;
    } else if (selected.empty() && !rings.empty()) {
        selected = rings;
        selectedCount = static_cast<int>(rings.size());
    }
    if (m_path) {
        m_path->selectModel = stored.selectModel;
        m_path->setChooseType(stored.nChooseType);
        m_path->setModelMeshIds(models);
        m_path->setModelObjCount(modelCount);
        m_path->setContourMeshIds(rings);
        m_path->setSelectedMeshes(selected);
        m_path->setSelectObjCount(selectedCount);
        m_path->setStepMeshFaceSelectionMap(stored.stepmesh_face_selection_map);
    }
    m_objIds = selected;
    m_objCount = selectedCount;
    // The chooser shows rings when there are any and the models otherwise, as it does after a
    // fresh commit.
    if (!selected.empty())
        chooser()->setChooseObjList(selected, selectedCount, true);
    else
        chooser()->setChooseObjList(models, modelCount, true);
    m_recommendPending = true;
    // Has to be lifted before the call below, since recommendTools returns at once while it is
    // set.
    m_restoring = false;
    recommendTools(true, true, SchemeToolAdvisor::kNotifySilent);
    updateHeight();
}

// Collects the entry to save. The combo's tool goes first, then m_currentTool; if neither has a
// name, the id is left unset.
Contour3DScheme Contour3DSchemeItemWgt::schemeInfo() const
{
    Contour3DScheme info;
    const Tool rowTool = lwCutter->currentCutter();
    if (toolHasName(rowTool))
        info.cutterID = rowTool.getId();
    else if (toolHasName(m_currentTool))
        info.cutterID = m_currentTool.getId();
    info.startDepth = startDepth->value();
    info.endDepth = endDepth->value();
    info.bAddSupportTab = chkSwitch_AutoTab->isChecked();
    info.cutThrough = chkSwitch_TCut->isChecked();
    if (m_path) {
        info.lstModelMeshID = m_path->getModelMeshIds();
        info.nModelObjCount = contour3DCount(m_path->getModelObjCount(), info.lstModelMeshID);
        info.lstContourMeshID = m_path->getContourMeshIds();
        info.lstSelectMashID = m_path->getSelectedMeshes();
        info.nSelectObjCount = contour3DCount(m_path->getSelectObjCount(), info.lstSelectMashID);
        // The same substitution as in setSchemeInfo: rings without a selection are saved as the
        // selection, with their number as count.
        if (info.lstSelectMashID.empty() && !info.lstContourMeshID.empty()) {
            info.lstSelectMashID = info.lstContourMeshID;
            info.nSelectObjCount = static_cast<int>(info.lstContourMeshID.size());
        }
        info.nChooseType = m_path->getChooseType();
        info.selectModel = m_path->selectModel;
        info.stepmesh_face_selection_map = m_path->getStepMeshFaceSelectionMap();
        // Strips only the returned entry. The record keeps its ring ids, because showEvent needs
        // them to notice that rings are missing.
        if (contoursNeedRegeneration()) {
            // Rings that left the scene are made again from the models at the next show.
            info.lstContourMeshID.clear();
            info.lstSelectMashID.clear();
            info.nSelectObjCount = 0;
            info.nChooseType = 0;
            info.selectModel = true;
        }
    }
    return info;
}

// Tries to keep the present tool, while the button handler below lets the result replace it.
void Contour3DSchemeItemWgt::refreshRecommendation()
{
    m_recommendPending = true;
    recommendTools(true, true, SchemeToolAdvisor::kNotifyInteractive);
}

void Contour3DSchemeItemWgt::on_btn_RecommendTool_clicked()
{
    m_recommendPending = true;
    recommendTools(true, false, SchemeToolAdvisor::kNotifyInteractive);
}

// Asks for no new tools, because the tab setting is not part of the recommendation request.
void Contour3DSchemeItemWgt::on_chkSwitch_AutoTab_toggled(bool)
{
    updateHeight();
    emit sigUpdateSupport();
}

void Contour3DSchemeItemWgt::on_chkSwitch_TCut_toggled(bool checked)
{
    // Stored before the restore check, so the member follows the switch even when no
    // recommendation may run.
    m_storedCutThrough = checked;
    if (m_restoring)
        return;
    m_recommendPending = true;
    recommendTools(true, false, SchemeToolAdvisor::kNotifyInteractive);
}

// Tool and id change together, so the saved id matches the tool picked in the combo.
void Contour3DSchemeItemWgt::sltCurCutterChanged(Tool cutterInfo)
{
    m_currentTool = cutterInfo;
    m_cutterId = cutterInfo.getId();
}

void Contour3DSchemeItemWgt::updateHeight()
{
    schemeui_internal::resizeToBody(this, m_body, m_bodyLayout);
}
