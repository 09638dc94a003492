/*
 * Shows the pop-up card for choosing objects and turns its switches into the settings that guide
 * the picking. One form holds the option groups for surfaces, threads and drills, and the mode
 * number decides which is visible. The choice itself runs in an inner ChooseObjBtnWgt: the card
 * relays its signals, hides when it ends and then reports the ids and count. The surface switches
 * go both to properties on that button and to the scene's face cache, so they hold for a running
 * choice and for the next start. A static factory decides whether a record gets this card or a
 * dialog.
 */
#include "internal/SelectObject3DCard.h"

#include "internal/ChooseObj3DChamferDlg.h"
#include "internal/ChooseObj3DChamferSchemeDlg.h"
#include "internal/ChooseObj3DContourDlg.h"
#include "ChooseObjBtnWgt.h"
#include "SurfaceClassSelection.h"
#include "internal/SelectionKeys.h"
#include "internal/RecordFields.h"

#include <geometry/features/FaceChoice.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the check box; the label comes back through the reference, for callers that change its
// text or tooltip later.
QCheckBox *addSwitchRow(QWidget *section, QVBoxLayout *column, const QString &objectName,
                        QLabel *&label, const QString &text)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *box = new QCheckBox(section);
    box->setObjectName(objectName);
    box->setFixedSize(34, 18);
    label = new QLabel(text, section);
    row->addWidget(box);
    row->addWidget(label, 1);
    column->addLayout(row);
    return box;
}

QWidget *sectionWidget(QWidget *parent, const QString &name, QVBoxLayout *&column)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    column = new QVBoxLayout(w);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    return w;
}

QFrame *line(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    f->setFixedHeight(3);
    return f;
}

// The faces chosen before, put back into the 3D view (the stored map is keyed by mesh uuid).
void restoreFaceSelection(Scene *scene, const FaceSelectionMap &map)
{
    if (!scene || map.empty())
        return;
    std::vector<Mesh *> meshes;
    int restored = 0;
    for (const auto &[uuid, ids] : map) {
        Mesh *mesh = scene->findMeshRecursive(uuid);
        // Stored entries whose mesh is gone, hidden or not face-selectable are skipped.
        if (!mesh || !mesh->isVisible() || mesh->kind != MeshKind::FaceSelectable)
            continue;
        const std::vector<int> faces = features::distinctPositiveIds(ids);
        mesh->selectedFaces = faces;
        // The last face counts as the picked one: ids 4 and 7 give 7, an empty list gives -1.
        mesh->pickedFace = faces.empty() ? -1 : faces.back();
        restored += static_cast<int>(faces.size());
        meshes.push_back(mesh);
    }
    if (restored == 0)
        return;
    scene->featureCache.markSelectionChanged();
    scene->selectMeshes(meshes, true);
}

} // namespace

SelectObject3DCard::SelectObject3DCard(QWidget *parent) : SelectObjectPopupBase(parent)
{
    buildForm();
    setAttribute(Qt::WA_StyledBackground, true);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAutoFillBackground(true);
    showSection(1);
    m_chkThreadDiameter->setChecked(false);
    m_chkThreadDepth->setChecked(false);
    setSurfaceButtonsEnabled(false);
    // Must come before setChooseMode(): an outer button would build a pop-up there, which is
    // another card with another inner button, without end.
    m_inner->setInnerMode(true);
    m_inner->setIdleText(tr("Select"));
    m_inner->setChooseMode(1);
    m_inner->hide();

    connect(m_chkChain, &QCheckBox::toggled, this, [this](bool checked) {
        emit sig_chkSwitch_3DFine_AutoSelectObj(checked);
        if (!isSurfaceMode())
            return;
        // Chain selection and the two pocket switches exclude each other. The blockers keep the
        // unchecking from running the handler below, which would apply the options a second time.
        if (checked) {
            const QSignalBlocker a(m_chkCenterZ), b(m_chkSize);
            m_chkCenterZ->setChecked(false);
            m_chkSize->setChecked(false);
        }
        applyAutoSelectOptions(checked);
    });
    for (QCheckBox *box : {m_chkCenterZ, m_chkSize})
        connect(box, &QCheckBox::toggled, this, [this](bool checked) {
            if (!isPocketMode())
                return;
            // Same height and same size may be on together; either one turns the chain off.
            // Switching one off does not bring the chain back.
            if (checked) {
                const QSignalBlocker block(m_chkChain);
                m_chkChain->setChecked(false);
            }
            applyAutoSelectOptions(m_chkChain->isChecked());
        });
    connect(m_btnCurved, &QPushButton::clicked, this, [this] {
        if (isSurfaceMode())
            selectAllSurfaces(&selection::isCurvedSurface);
    });
    connect(m_btnInclined, &QPushButton::clicked, this, [this] {
        if (isSurfaceMode())
            selectAllSurfaces(&selection::isInclinedPlane);
    });
    // The thread and the drill section each have their own box for one shared setting, which the
    // inner button holds.
    for (QCheckBox *box : {m_chkThreadDiameter, m_chkDrillDiameter})
        connect(box, &QCheckBox::toggled, this, [this](bool checked) {
            emit sig_chkSwitch_3DThread_SameDiameter(checked);
            m_inner->setSameDiameter(checked);
        });
    for (QCheckBox *box : {m_chkThreadDepth, m_chkDrillDepth})
        connect(box, &QCheckBox::toggled, this, [this](bool checked) {
            emit sig_chkSwitch_3DThread_SameDepth(checked);
            m_inner->setSameDepth(checked);
        });

    connect(m_inner, &ChooseObjBtnWgt::sigStartChooseObj, this,
            [this](std::vector<std::string> ids, QWidget *, int type) {
                // An inner button clicked by hand sends type 0; modes that pick faces replace it
                // with 1.
                const int sent = sendsFaces() ? 1 : type;
                if (isSurfaceMode()) {
                    // Applied before the signal, because applyMatchSettings() reads these
                    // properties from the button when the choice starts.
                    applyAutoSelectOptions(m_chkChain->isChecked());
                    setSurfaceButtonsEnabled(true);
                }
                emit sigStartChooseObj(ids, m_inner, sent);
            });
    connect(m_inner, &ChooseObjBtnWgt::sigEndChooseObj, this, [this](bool bContour) {
        if (isSurfaceMode())
            setSurfaceButtonsEnabled(false);
        // In mode 9 the card is already hidden when directly connected receivers hear of the end;
        // in other modes it is hidden after they have run. The result follows last in both cases.
        if (m_mode == 9) {
            m_inner->hide();
            hide();
            emit sigEndChooseObj(bContour);
        } else {
            emit sigEndChooseObj(bContour);
            m_inner->hide();
            hide();
        }
        emitChooseFinished();
    });
    // Deleting clears the picks but leaves the card open; the empty result is reported when the
    // card is closed.
    connect(m_inner, &ChooseObjBtnWgt::sigClearChooseObjs, this, [this] {
        if (isSurfaceMode())
            setSurfaceButtonsEnabled(false);
        emit sigClearChooseObj();
    });
    connect(m_inner, &ChooseObjBtnWgt::sigSelectionExplicitlyConfirmed, this,
            &SelectObject3DCard::sigSelectionExplicitlyConfirmed);
    connect(m_inner, &ChooseObjBtnWgt::sigEnableMenuList, this,
            &SelectObject3DCard::sigEnableMenuList);
    fitHeight();
}

SelectObject3DCard::~SelectObject3DCard() = default;

void SelectObject3DCard::buildForm()
{
    setObjectName(QStringLiteral("SelectObject3DCard"));
    resize(292, 1292);
    setMinimumWidth(292);
    setMaximumWidth(450);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *top = new QVBoxLayout(this);
    top->setSpacing(0);
    top->setContentsMargins(0, 0, 0, 0);

    auto *titleRow = new QWidget(this);
    titleRow->setObjectName(QStringLiteral("widgetTitle"));
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(16, 16, 16, 6);
    m_title = new QLabel(tr("Select Objects"), titleRow);
    m_title->setObjectName(QStringLiteral("label_title"));
    m_title->setMaximumHeight(40);
    auto *close = new QPushButton(QStringLiteral("\u00d7"), titleRow);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setMinimumSize(28, 28);
    close->setMaximumWidth(28);
    close->setStyleSheet(QStringLiteral("QPushButton { min-width: 0px; padding: 0px; }"));
    titleLayout->addWidget(m_title);
    titleLayout->addWidget(close);
    top->addWidget(titleRow);
    connect(close, &QPushButton::clicked, this, &SelectObject3DCard::slt_btnClose_clicked);

    // One variable serves the sections in turn, so the rows of a section must be added before the
    // next sectionWidget() call.
    QVBoxLayout *column = nullptr;
    m_fine = sectionWidget(this, QStringLiteral("widget_3D_Fine"), column);
    QLabel *label = nullptr;
    m_chkChain = addSwitchRow(m_fine, column, QStringLiteral("chkSwitch_3DFine_AutoSelectObj"),
                              label, tr("Auto chain-select adjacent surfaces"));
    // Two lines where a translation or a narrow card needs them; the row allows 32 px.
    label->setWordWrap(true);
    label->setMinimumHeight(18);
    label->setMaximumHeight(32);
    const QString chainTip = tr("Same surface height, same horizontal position, and same feature.");
    label->setToolTip(chainTip);
    m_chkChain->setToolTip(chainTip);
    // Grouped in a widget of their own so showSection() can hide both rows at once outside the
    // pocket modes.
    m_pocketOptions = new QWidget(m_fine);
    m_pocketOptions->setObjectName(QStringLiteral("widget_PocketBoundsOptions"));
    auto *pocket = new QVBoxLayout(m_pocketOptions);
    pocket->setSpacing(8);
    pocket->setContentsMargins(0, 0, 0, 0);
    m_chkCenterZ = addSwitchRow(m_pocketOptions, pocket,
                                QStringLiteral("chkSwitch_PocketSameCenterZ"), label,
                                tr("Auto-select same height"));
    label->setWordWrap(true);
    const QString heightTip = tr("Click a face to select faces at the same height.");
    label->setToolTip(heightTip);
    m_chkCenterZ->setToolTip(heightTip);
    m_chkSize = addSwitchRow(m_pocketOptions, pocket,
                             QStringLiteral("chkSwitch_PocketSameBoundsSize"), label,
                             tr("Auto-select same size"));
    label->setWordWrap(true);
    const QString sizeTip = tr("Click a face to select faces with the same bounding box size.");
    label->setToolTip(sizeTip);
    m_chkSize->setToolTip(sizeTip);
    column->addWidget(m_pocketOptions);
    const QIcon icon(QStringLiteral(":/images/ToolPath/btnChooseHaveObj.svg"));
    m_btnCurved = new QPushButton(icon, tr("Select All Curved Surfaces"), m_fine);
    m_btnCurved->setObjectName(QStringLiteral("btnSelectCurved"));
    m_btnInclined = new QPushButton(icon, tr("Select All Inclined Surfaces"), m_fine);
    m_btnInclined->setObjectName(QStringLiteral("btnSelectInclined"));
    for (QPushButton *b : {m_btnCurved, m_btnInclined}) {
        b->setFixedHeight(32);
        b->setIconSize(QSize(16, 16));
        column->addWidget(b);
    }
    top->addWidget(m_fine);

    m_thread = sectionWidget(this, QStringLiteral("widget_3D_Thread"), column);
    m_threadHeader = new QLabel(m_thread);
    m_threadHeader->setObjectName(QStringLiteral("label_selectObject_3D_Thread"));
    m_threadHeader->setFixedHeight(18);
    column->addWidget(m_threadHeader);
    m_threadLine = line(m_thread);
    column->addWidget(m_threadLine);
    // The labels start empty because showSection() sets their text by mode.
    m_chkThreadDiameter = addSwitchRow(m_thread, column,
                                       QStringLiteral("chkSwitch_3DThread_Diameter"),
                                       m_threadDiameterLabel, QString());
    m_chkThreadDepth = addSwitchRow(m_thread, column, QStringLiteral("chkSwitch_3DThread_Depth"),
                                    m_threadDepthLabel, QString());
    top->addWidget(m_thread);

    m_drill = sectionWidget(this, QStringLiteral("widget_3D_Drill"), column);
    m_chkDrillDiameter = addSwitchRow(m_drill, column,
                                      QStringLiteral("chkSwitch_3DDrill_Diameter"),
                                      m_drillDiameterLabel, tr("Same Diameter"));
    m_chkDrillDepth = addSwitchRow(m_drill, column, QStringLiteral("chkSwitch_3DDrill_Depth"),
                                   m_drillDepthLabel, tr("Same Depth"));
    top->addWidget(m_drill);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("widget_2"));
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(16, 16, 16, 16);
    bottomLayout->setSpacing(8);
    m_inner = new ChooseObjBtnWgt(bottom);
    m_inner->setObjectName(QStringLiteral("widget_ChooseObj"));
    bottomLayout->addWidget(m_inner);
    top->addWidget(bottom);
}

// Modes 2, 8 and 9 share the surface section; 8 and 9 add the pocket switches.
bool SelectObject3DCard::isSurfaceMode() const { return m_mode == 2 || m_mode == 8 || m_mode == 9; }

bool SelectObject3DCard::isPocketMode() const { return m_mode == 8 || m_mode == 9; }

// The surface modes and the hole modes 3 (thread) and 4 (drill) pick faces, so their choices go
// out as type 1.
bool SelectObject3DCard::sendsFaces() const
{
    return m_mode == 2 || m_mode == 3 || m_mode == 4 || m_mode == 8 || m_mode == 9;
}

void SelectObject3DCard::setSurfaceButtonsEnabled(bool on)
{
    m_btnCurved->setEnabled(on);
    m_btnInclined->setEnabled(on);
}

void SelectObject3DCard::setChooseMode(int mode)
{
    // A new mode starts with the pocket switches off; setting the same mode again, as armCard()
    // does at each start, keeps them.
    if (mode != m_mode) {
        const QSignalBlocker a(m_chkCenterZ), b(m_chkSize);
        m_chkCenterZ->setChecked(false);
        m_chkSize->setChecked(false);
    }
    // Set before the chain switch changes below, since its handler asks isSurfaceMode().
    m_mode = mode;
    m_section = sectionForMode(mode);
    showSection(m_section);
    m_inner->setChooseMode(mode);
    // Family 2 for the hole modes, 1 for the surface modes, else 0: mode 3 gives 2, mode 9 gives
    // 1, mode 5 gives 0.
    m_inner->setMatchFamily(mode == 3 || mode == 4 ? 2 : isSurfaceMode() ? 1 : 0);
    if (isSurfaceMode()) {
        const features::FeatureCache *cache = selection::sceneFeatureCache();
        // The chain switch takes over the cache's setting. Its toggled handler does not run if the
        // state is the same, so the options are applied here in either case.
        m_chkChain->setChecked(cache && cache->settings.chainSelection);
        applyAutoSelectOptions(m_chkChain->isChecked());
        setSurfaceButtonsEnabled(false);
    }
    fitHeight();
}

void SelectObject3DCard::showSection(int section)
{
    m_pocketOptions->setVisible(isPocketMode());
    m_fine->hide();
    m_thread->hide();
    m_drill->hide();
    // Texts and rows go back to their defaults first, because the thread section is shared by 3
    // and 12 to 14 and each case changes just what differs.
    m_threadHeader->setText(tr("Select hole objects"));
    m_threadDiameterLabel->setText(tr("Same diameter"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_threadHeader, m_threadLine,
                                                       m_threadDepthLabel, m_chkThreadDepth})
        w->show();
    QString title = tr("Select Objects");
    switch (section) {
    case 2:
        m_fine->show();
        break;
    case 3:
        m_thread->show();
        m_threadHeader->hide();
        m_threadLine->hide();
        m_threadDiameterLabel->setText(tr("Same Diameter"));
        m_threadDepthLabel->setText(tr("Same Depth"));
        break;
    case 4:
        m_drill->show();
        break;
    case 12:
    case 13:
    case 14:
        title = section == 12 ? tr("2D Pocket") : section == 13 ? tr("2D Thread") : tr("2D Drill");
        if (section == 12) {
            m_threadHeader->setText(tr("Select Objects"));
            m_threadDiameterLabel->setText(tr("Same size"));
        }
        m_threadDepthLabel->hide();
        m_chkThreadDepth->hide();
        m_thread->show();
        break;
    default:
        break;
    }
    m_title->setText(title);
}

// Works out the effective options and stores them twice. The properties outlast the cache reset in
// applyMatchSettings(), which reads them back; the cache values act on a choice already running.
// In mode 9 with same height on and chain off, centerZ is true and size false; with chain on both
// are false.
void SelectObject3DCard::applyAutoSelectOptions(bool chain)
{
    bool centerZ = false, size = false;
    if (isPocketMode() && !chain) {
        centerZ = m_chkCenterZ->isChecked();
        size = m_chkSize->isChecked();
    }
    m_inner->setProperty(SelectionKeys::kPocketSameBoundsCenterZ, centerZ);
    m_inner->setProperty(SelectionKeys::kPocketSameBoundsSize, size);
    m_inner->setProperty(SelectionKeys::kSchemePocketFinishing, isPocketMode());
    features::FeatureCache *cache = selection::sceneFeatureCache();
    if (!cache)
        return;
    cache->settings.chainSelection = chain;
    cache->settings.chainSameHeight = chain;
    cache->setSameBounds(centerZ, size);
    cache->setFinishing(isPocketMode());
    cache->settings.allowShadedFace = true;
}

void SelectObject3DCard::setSameDiameter(bool on)
{
    // Both boxes follow with their signals blocked, so a value set by the outer button is not sent
    // back to it as a change.
    for (QCheckBox *box : {m_chkThreadDiameter, m_chkDrillDiameter}) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    m_inner->setSameDiameter(on);
}

void SelectObject3DCard::setSameDepth(bool on)
{
    for (QCheckBox *box : {m_chkThreadDepth, m_chkDrillDepth}) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    m_inner->setSameDepth(on);
}

bool SelectObject3DCard::sameDiameterChecked() const { return m_inner->sameDiameterChecked(); }

bool SelectObject3DCard::sameDepthChecked() const { return m_inner->sameDepthChecked(); }

void SelectObject3DCard::setPathInfo(Paths *pPathInfo)
{
    m_pathInfo = pPathInfo;
    // The inner button needs the record as well, because the matching functions ask the button for
    // it. In inner mode it does not write to it.
    m_inner->setPathInfo(pPathInfo);
}

void SelectObject3DCard::setChooseObjList(std::vector<std::string> lstObjID, int nCount, bool bEnd)
{
    m_inner->setChooseObjList(std::move(lstObjID), nCount, bEnd);
}

void SelectObject3DCard::showPopup(bool bStartChoose)
{
    placeInMainWindow(86);
    m_inner->show();
    if (isSurfaceMode())
        setSurfaceButtonsEnabled(false);
    show();
    // Measured again now that the card has its shown width, on which wrapped labels depend.
    fitHeight();
    if (!bStartChoose)
        return;
    if (sendsFaces()) {
        m_inner->startChooseAs(1);
        // Stored faces are put back after the start, whose receiver may reset the match state.
        // Applies to a 3D pocket record in mode 9 that has faces stored.
        if (m_mode == 9 && selection::recordType(m_pathInfo) == PathType::kPocket3D) {
            const FaceSelectionMap stored = m_pathInfo->getStepMeshFaceSelectionMap();
            if (!stored.empty())
                restoreFaceSelection(selection::faceChoiceScene(), stored);
        }
    } else {
        m_inner->startChoose();
    }
}

// Ends the choice and reports the result once. If a choice is running, endChoose() already hides
// the card and emits sigChooseFinished through the inner button's signal, and the second
// visibility test then skips a repeat. Where the choice had ended before, as after a delete, the
// card is hidden and reported here.
void SelectObject3DCard::finishChoose()
{
    const bool wasVisible = isVisible();
    if (!m_inner->isChooseEnded())
        m_inner->endChoose();
    m_inner->hide();
    if (isSurfaceMode())
        setSurfaceButtonsEnabled(false);
    if (wasVisible && isVisible()) {
        hide();
        emitChooseFinished();
    }
}

void SelectObject3DCard::slt_btnClose_clicked() { finishChoose(); }

void SelectObject3DCard::emitChooseFinished()
{
    emit sigChooseFinished(m_inner->selectedObjectIds(), m_inner->chosenCount());
}

void SelectObject3DCard::fitHeight()
{
    // Lifts the height fixed by the last call, which would otherwise limit the new layout.
    setMaximumHeight(16777215);
    setMinimumHeight(0);
    layout()->invalidate();
    layout()->activate();
    // Wrapped labels need their height for the card's width, which the plain hint leaves out.
    QLayout *top = layout();
    const int height = top->hasHeightForWidth() ? top->totalHeightForWidth(width())
                                                : top->sizeHint().height();
    // A hint of 200 with a minimum of 180 and spacing 0 gives a fixed height of 202.
    setFixedHeight(qMax(height, top->minimumSize().height()) + top->spacing() + 2);
}

// Modes 8 and 9 reuse the surface section 2. Modes not listed, such as 5 and 6, give 1, which
// shows no option group.
int SelectObject3DCard::sectionForMode(int mode)
{
    switch (mode) {
    case 2:
    case 3:
    case 4:
    case 12:
    case 13:
    case 14:
        return mode;
    case 8:
    case 9:
        return 2;
    default:
        return 1;
    }
}

// A mode other than 0 is returned unchanged, whatever the record; 0 takes the default of the
// record type, so a drill record gives 4. The result is not 0 in either case.
int SelectObject3DCard::chooseModeForPath(const Paths *record, int mode)
{
    if (mode != 0)
        return mode;
    switch (selection::recordType(record)) {
    case -1:
        return 1;
    case PathType::kPocket3D:
        return 9;
    case PathType::kContour3D:
        return 5;
    case PathType::kDrill3D:
        return 4;
    case PathType::kThread3D:
        return 3;
    case PathType::kChamfer3D:
        return 6;
    default:
        return 1;
    }
}

// Picks the chooser by record type and mode; with a null parent the caller owns the result. A
// contour record gets its dialog except in modes 1 and 10, a chamfer record one of two dialogs
// except in mode 1; the rest, including no record, get a card. A pocket record with mode 0 gives a
// card in mode 9.
QWidget *SelectObject3DCard::createSelectObjectPopup(Paths *record, int mode, QWidget *parent)
{
    const int type = selection::recordType(record);
    if (record && mode != 1) {
        if (type == PathType::kContour3D && mode != 10) {
            auto *dlg = new ChooseObj3DContourDlg(parent);
            dlg->setWindowFlags(Qt::FramelessWindowHint);
            return dlg;
        }
        if (type == PathType::kChamfer3D) {
            if (mode == 11) {
                auto *dlg = new ChooseObj3DChamferSchemeDlg(parent);
                dlg->setWindowFlags(Qt::FramelessWindowHint);
                return dlg;
            }
            return new ChooseObj3DChamferDlg(parent);
        }
    }
    auto *card = new SelectObject3DCard(parent);
    card->setChooseMode(chooseModeForPath(record, mode));
    card->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    return card;
}

void SelectObject3DCard::selectAllSurfaces(const selection::FacePredicate &predicate)
{
    selection::selectAllSurfaces(selection::faceChoiceScene(), predicate);
}
