/*
 * Edits one 3D chamfer entry by means of a Chamfer3DPath record that the card owns and uses as its
 * working copy. startChoice() makes that record the project's current path and opens the picking,
 * commitChoice() stores the result in it, and endChoice() or clearChoice() closes the picking.
 * schemeInfo() then reads the selection back from the record, and only the tool id and the
 * direction from the card. Chooser signals are passed on, some with the record attached, so that
 * listeners know which path is meant.
 */
#include "internal/Chamfer3DSchemeItemWgt.h"

#include "ObjectChooserRow.h"
#include "SchemeToolAdvisor.h"
#include "internal/SchemeItemParts.h"

#include <operations/CutterCmbWgt.h>
#include <operations/PathControlHeaderWgt.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <project/operation/Chamfer3DPath.h>
#include <toolrecui/ToolComboFill.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace {

constexpr char kChamfer3DDefaults[] = "Chamfer3DPath.json";
// The chooser with "Select Solid" and "Select Face" for a 3D chamfer record.
constexpr int kChamfer3DChooseMode = 11;
constexpr int kChamfer3DFaceChoice = 1;
// Sent in place of a choose type to show the present selection again without starting a new
// choice.
constexpr int kChamfer3DShowAgain = -1;
constexpr int kVBit = 2;

} // namespace

Chamfer3DSchemeItemWgt::Chamfer3DSchemeItemWgt(ProjectManager &project, const QString &title,
                                               const int &count,
                                               const std::vector<std::string> &ids,
                                               const QString &cutterId, QWidget *parent)
    : SchemeItemFrame(project, parent), m_objCount(count), m_objIds(ids), m_cutterId(cutterId)
{
    setObjectName(QStringLiteral("Chamfer3DSchemeItemWgt"));
    setWindowTitle(tr("Form"));
    resize(284, 217);
    setMinimumWidth(284);
    m_bodyLayout = makeBody(&m_body, QStringLiteral("verticalLayout_1"));
    auto *objects = new QLabel(tr("Objects"));
    objects->setObjectName(QStringLiteral("label_1"));
    m_bodyLayout->addWidget(objects);
    auto *values = new QVBoxLayout;
    values->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *direction = new QLabel(tr("Chamfer Direction"));
    direction->setObjectName(QStringLiteral("label_6"));
    values->addWidget(direction);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    // One parent holds both, so they exclude each other.
    auto *buttonHolder = new QWidget;
    auto *holderLayout = new QHBoxLayout(buttonHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    rbnInside = new QRadioButton(tr("Inside"));
    rbnInside->setObjectName(QStringLiteral("rbnInside"));
    rbnInside->setChecked(true);
    rbnOutside = new QRadioButton(tr("Outside"));
    rbnOutside->setObjectName(QStringLiteral("rbnOutside"));
    holderLayout->addWidget(rbnInside);
    holderLayout->addWidget(rbnOutside);
    buttons->addWidget(buttonHolder);
    buttons->addStretch();
    values->addLayout(buttons);
    QPushButton *recommend = nullptr;
    lwCutter = schemeui_internal::addToolRow(values, tr("Recommended tools"), tr("List of Tools"),
                                             &recommend);
    m_bodyLayout->addLayout(values);
    buildFrame(m_body, m_bodyLayout);
    // removeWidget() only takes the chooser out of the layout and does not delete it. Inserting it
    // at index 1 puts it below the "Objects" label, ahead of the direction and tool rows.
    m_bodyLayout->removeWidget(chooser());
    m_bodyLayout->insertWidget(1, chooser());
    connect(recommend, &QPushButton::clicked, this,
            &Chamfer3DSchemeItemWgt::on_btn_RecommendTool_clicked);

    chooser()->setChooseMode(kChamfer3DChooseMode);
    // The defaults are loaded first, so that the type, name and contour position set below win
    // over the values in the file. The record has to exist before setSchemeValues(), which writes
    // to it.
    m_path = std::make_unique<Chamfer3DPath>();
    m_path->loadDefaultParams(QLatin1String(kChamfer3DDefaults));
    m_path->setType(PathType::kChamfer3D);
    m_path->setPathName(tr("3D Chamfer"));
    m_path->setContourPosition(1);
    resetContourSelection();
    // The chooser gets a plain pointer while m_path stays the owner, so the destructor has to undo
    // this tie.
    chooser()->bindPath(m_path.get());
    setSchemeValues(m_objCount, m_objIds, m_cutterId, m_chamferInside);
    // Connected after the first fill, so that tool changes during set-up do not reach
    // sltCurCutterChanged().
    initConnect();
    setItemTitle(title);
}

Chamfer3DSchemeItemWgt::~Chamfer3DSchemeItemWgt()
{
    // The destructor body runs before m_path is destroyed, so the record is still alive while the
    // project and the chooser let go of it.
    schemeui_internal::releaseItemRecord(project(), m_path.get(), chooser());
}

// setupConnections() has to come first: the disconnect calls below remove some of its links to
// this card and replace them with handlers that know the record. In the other order both handlers
// would answer the same signal.
void Chamfer3DSchemeItemWgt::initConnect()
{
    setupConnections();
    disconnect(chooser(), &ObjectChooserRow::sigStartChooseObj, this, nullptr);
    connect(chooser(), &ObjectChooserRow::sigStartChooseObj, this,
            &Chamfer3DSchemeItemWgt::startChoice);
    handleChoiceEvents([this](bool contour) { endChoice(contour); }, [this] { clearChoice(); });
    connect(chooser(), &ObjectChooserRow::sigChooseResultCommitted, this,
            &Chamfer3DSchemeItemWgt::commitChoice);
    // A null slot removes each connection of that signal to this card. The three signals must
    // share one signature to stand in a single braced list.
    for (auto signal : {&ObjectChooserRow::sigGenerateContour, &ObjectChooserRow::sigClearContour,
                        &ObjectChooserRow::sigCloseChooseDlg})
        disconnect(chooser(), signal, this, nullptr);
    // Two signals go out for one event, first the one with the record and then the plain one.
    connect(chooser(), &ObjectChooserRow::sigGenerateContour, this, [this] {
        emit sigGenerateContourForPath(m_path.get());
        emit sigGenerateContour();
    });
    connect(chooser(), &ObjectChooserRow::sigClearContour, this, [this] {
        emit sigClearContourForPath(m_path.get());
        emit sigClearContour();
    });
    connect(chooser(), &ObjectChooserRow::sigCloseChooseDlg, this, [this] {
        emit sigCloseChooseDlgForPath(m_path.get());
        emit sigCloseChooseDlg();
    });
    connect(lwCutter, &CutterCmbWgt::sigCutterChanged, this,
            &Chamfer3DSchemeItemWgt::sltCurCutterChanged);
}

void Chamfer3DSchemeItemWgt::sltChangDisplayState(bool state)
{
    header()->setAllChecked(state);
}

// Puts the record back to face choice with nothing selected. The contour position and the tool are
// not touched, so callers need not restore them.
void Chamfer3DSchemeItemWgt::resetContourSelection()
{
    m_path->setModelMeshIds({});
    m_path->setModelObjCount(0);
    m_path->setContourMeshIds({});
    m_path->setSelectedMeshes({});
    m_path->setSelectObjCount(0);
    m_path->clearStepMeshFaceSelection();
    m_path->selectModel = false;
    m_path->alreadyChamfer = false;
    m_path->setChooseType(kChamfer3DFaceChoice);
}

void Chamfer3DSchemeItemWgt::setSchemeValues(int count, const std::vector<std::string> &ids,
                                             const QString &cutterId, bool inside)
{
    m_objCount = count;
    m_objIds = ids;
    m_cutterId = cutterId;
    m_chamferInside = inside;
    (inside ? rbnInside : rbnOutside)->setChecked(true);
    chooser()->setChooseObjList(ids, count, true);
    // Wipes the record's meshes, counts and faces, so the new ids and count have to be written
    // after it.
    resetContourSelection();
    // The record uses 1 for Inside and 0 for Outside, while the scheme stores the direction as a
    // bool.
    m_path->setContourPosition(rbnInside->isChecked() ? 1 : 0);
    m_path->setSelectedMeshes(ids);
    m_path->setSelectObjCount(count);
    updateToolList();
    updateHeight();
}

// setSchemeValues() has to come first, because it resets the record. The model meshes, contour
// meshes, flags and faces set below would otherwise be lost.
void Chamfer3DSchemeItemWgt::setSchemeInfo(const Chamfer3DScheme &info)
{
    setSchemeValues(info.nSelectObjCount, info.lstSelectMashID, info.cutterID, info.bChamferDir);
    m_path->setModelMeshIds(info.lstModelMeshID);
    m_path->setModelObjCount(info.nModelObjCount);
    m_path->setContourMeshIds(info.lstContourMeshID);
    m_path->setChooseType(info.nChooseType);
    m_path->selectModel = info.selectModel;
    m_path->alreadyChamfer = info.alreadyChamfer;
    m_path->setStepMeshFaceSelectionMap(info.stepmesh_face_selection_map);
}

// Keeps the tool in m_cutterId if the library still has it and otherwise takes the first by name.
// With "V30" and "V60" in the library and an unknown id, "V30" is chosen and its id replaces the
// old one.
void Chamfer3DSchemeItemWgt::updateToolList()
{
    QList<Tool> bits = SchemeToolAdvisor::instance().libraryToolsOfType(kVBit);
    // Plain code-unit order: capitals before small letters.
    std::stable_sort(bits.begin(), bits.end(), [](const Tool &a, const Tool &b) {
        return QString::compare(a.getToolName(), b.getToolName(), Qt::CaseSensitive) < 0;
    });
    if (bits.isEmpty()) {
        Tool none = noTool();
        clearToolCombo(lwCutter, none);
        // With no matching bits the id is dropped as well, so schemeInfo() returns an empty
        // cutterID.
        m_cutterId.clear();
        return;
    }
    auto chosen = std::find_if(bits.begin(), bits.end(),
                               [this](const Tool &t) { return t.getId() == m_cutterId; });
    const Tool current = chosen != bits.end() ? *chosen : bits.first();
    lwCutter->resetCutterList(current, bits);
    m_cutterId = current.getId();
}

void Chamfer3DSchemeItemWgt::startChoice(std::vector<std::string> ids, QWidget *widget,
                                         int emChooseType)
{
    // The direction is copied into the record just before use, because no handler here does so
    // when a radio button is clicked.
    m_path->setContourPosition(rbnInside->isChecked() ? 1 : 0);
    project().setCurrentPath(m_path.get());
    std::vector<std::string> models = m_path->getModelMeshIds();
    // A record without model meshes offers the meshes of all 3D models in the project, hidden ones
    // included, each id once.
    if (models.empty()) {
        std::unordered_set<std::string> seen;
        for (const auto &graphic : project().projectData().lst3DModels)
            if (graphic)
                for (const std::string &id : graphic->getListMeshesUuids())
                    if (seen.insert(id).second)
                        models.push_back(id);
    }
    SchemeToolAdvisor &advisor = SchemeToolAdvisor::instance();
    advisor.markModelMeshes(models);
    if (emChooseType == kChamfer3DShowAgain) {
        // The caller may leave the ids out; the record's own selection is shown then.
        if (ids.empty())
            ids = m_path->getSelectedMeshes();
        emit sigStartChooseObj(ids, widget, kChamfer3DShowAgain);
        return;
    }
    if (emChooseType == kChamfer3DFaceChoice) {
        // A copy taken before the signal goes out. The hole collection below therefore uses the
        // faces as they were at the start, even if a listener changes the record meanwhile.
        const FaceSelectionMap faces = m_path->getStepMeshFaceSelectionMap();
        advisor.startFaceChoice(faces, chooser()->chosenCount());
        emit sigStartChooseObj(ids, widget, emChooseType);
        // Runs after the signal, and only when there was an earlier face selection to collect
        // holes for.
        if (!faces.empty())
            advisor.collectSelectableHoles(faces);
        return;
    }
    emit sigStartChooseObj(ids, widget, emChooseType);
}

// Stores the result in the card, the record and the chooser, so that the three agree. An empty
// result is stored the same way and clears the selection.
void Chamfer3DSchemeItemWgt::commitChoice(const std::vector<std::string> &ids, int count)
{
    project().setCurrentPath(m_path.get());
    m_objIds = ids;
    m_objCount = count;
    m_path->setContourPosition(rbnInside->isChecked() ? 1 : 0);
    m_path->setSelectedMeshes(ids);
    m_path->setSelectObjCount(count);
    chooser()->setChooseObjList(ids, count, true);
}

void Chamfer3DSchemeItemWgt::endChoice(bool contour)
{
    project().setCurrentPath(m_path.get());
    emit sigEndChooseObj(contour);
    // Checked after the signal, so a listener that changes the choose type is taken into account.
    // startChoice() begins face picking only for this type, and this ends it.
    if (m_path->getChooseType() == kChamfer3DFaceChoice)
        SchemeToolAdvisor::instance().endFacePicking();
}

void Chamfer3DSchemeItemWgt::clearChoice()
{
    project().setCurrentPath(m_path.get());
    // Has to come before the reset, which empties the contour mesh ids tested here. Listeners are
    // told to clear a contour only if there is one.
    if (!m_path->getContourMeshIds().empty())
        emit sigClearContourForPath(m_path.get());
    resetContourSelection();
    SchemeToolAdvisor::instance().endFacePicking();
    emit sigClearChooseObj();
}

// The selection comes from the record and not from m_objIds or m_objCount, so changes made
// directly to the record are included.
Chamfer3DScheme Chamfer3DSchemeItemWgt::schemeInfo() const
{
    Chamfer3DScheme info;
    info.cutterID = m_cutterId;
    info.nSelectObjCount = m_path->getSelectObjCount();
    info.lstSelectMashID = m_path->getSelectedMeshes();
    info.nModelObjCount = m_path->getModelObjCount();
    info.nChooseType = m_path->getChooseType();
    info.selectModel = m_path->selectModel;
    info.alreadyChamfer = m_path->alreadyChamfer;
    info.lstModelMeshID = m_path->getModelMeshIds();
    info.lstContourMeshID = m_path->getContourMeshIds();
    info.stepmesh_face_selection_map = m_path->getStepMeshFaceSelectionMap();
    info.bChamferDir = rbnInside->isChecked();
    return info;
}

void Chamfer3DSchemeItemWgt::on_btn_RecommendTool_clicked()
{
    // With objects chosen, the list is read from the library again. The present tool stays
    // selected if it is still there.
    if (chooser()->chosenCount() > 0) {
        updateToolList();
        return;
    }
    SchemeToolAdvisor::instance().warn(this, tr("Warning"), tr("Please select objects"));
}

void Chamfer3DSchemeItemWgt::sltCurCutterChanged(Tool cutterInfo)
{
    // Only the id is kept: updateToolList() searches for it, and schemeInfo() returns it.
    m_cutterId = cutterInfo.getId();
}

void Chamfer3DSchemeItemWgt::updateHeight()
{
    schemeui_internal::resizeToBody(this, m_body, m_bodyLayout);
}
