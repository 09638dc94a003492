#include "KnifePathControl.h"

#include "ExportPathsWidget.h"
#include "internal/SetCoordinateDlg.h"
#include "KnifePathDragWdg.h"
#include "OperationCatalogue.h"
#include <sections/SectionModals.h>
#include "internal/Log.h"

#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <widgets/BaseDragDropListWidget.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QMainWindow>
#include <QButtonGroup>
#include <QEvent>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {
const char *const kFaceNames[] = {
    QT_TRANSLATE_NOOP("KnifePathControl", "Top"),
    QT_TRANSLATE_NOOP("KnifePathControl", "Bottom"),
    QT_TRANSLATE_NOOP("KnifePathControl", "Front"),
    QT_TRANSLATE_NOOP("KnifePathControl", "Back"),
};
const char *const kFaceObjects[] = {"btnTop", "btnBottom", "btnFront", "btnBack"};

QList<Paths *> currentRecords(ProjectManager &project)
{
    DesignItem *item = project.currentDesignItem();
    return item ? item->getPathList() : QList<Paths *>();
}
} // namespace

KnifePathControl::KnifePathControl(ProjectManager &project, QWidget *parent)
    : QWidget(parent), m_project(project)
{
    setObjectName(QStringLiteral("KnifePathControl"));
    resize(353, 494);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *top = new QVBoxLayout();
    top->setSpacing(2);
    top->setContentsMargins(6, 6, 6, 6);

    auto *titleRow = new QHBoxLayout();
    btnImgReturn = new QPushButton(this);
    btnImgReturn->setObjectName(QStringLiteral("btnImgReturn"));
    btnImgReturn->setFixedSize(20, 25);
    btnImgReturn->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    btnImgReturn->setFlat(true);
    btnImgReturn->hide();
    titleRow->addWidget(btnImgReturn);
    lblPathWgtTitle = new QLabel(this);
    lblPathWgtTitle->setObjectName(QStringLiteral("lblPathWgtTitle"));
    QFont bold = lblPathWgtTitle->font();
    bold.setBold(true);
    lblPathWgtTitle->setFont(bold);
    titleRow->addWidget(lblPathWgtTitle);
    titleRow->addStretch(1);
    btnImgCoordinateEdit = new QPushButton(this);
    btnImgCoordinateEdit->setObjectName(QStringLiteral("btnImgCoordinateEdit"));
    titleRow->addWidget(btnImgCoordinateEdit);
    top->addLayout(titleRow);

    auto *tabs = new QHBoxLayout();
    tabs->setSpacing(0);
    m_faceGroup = new QButtonGroup(this);
    for (int face = 0; face < 4; ++face) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(kFaceObjects[face]));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setMinimumHeight(36);
        m_faceGroup->addButton(button, face);
        tabs->addWidget(button);
        faceButtons[face] = button;
    }
    faceButtons[0]->setChecked(true);
    top->addLayout(tabs);

    auto *listRow = new QHBoxLayout();
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    chkIsShow = new QCheckBox(this);
    chkIsShow->setObjectName(QStringLiteral("chkIsShow"));
    chkIsShow->setChecked(true);
    chkAllExpand = new QCheckBox(this);
    chkAllExpand->setObjectName(QStringLiteral("chkAllExpand"));
    chkAllExpand->setTristate(true);
    chkAllExpand->setCheckState(Qt::Checked);
    listRow->addWidget(label_2);
    listRow->addWidget(chkIsShow);
    listRow->addStretch(1);
    listRow->addWidget(chkAllExpand);
    top->addLayout(listRow);

    listWidget = new BaseDragDropListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setSpacing(3);
    top->addWidget(listWidget, 1);
    outer->addLayout(top, 1);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    auto *commands = new QWidget(this);
    commands->setObjectName(QStringLiteral("widget_5"));
    auto *grid = new QGridLayout(commands);
    grid->setContentsMargins(6, 3, 6, 9);
    btnTxtAddPath = new QPushButton(commands);
    btnTxtAddPath->setObjectName(QStringLiteral("btnTxtAddPath"));
    btnTxtReCalcPath = new QPushButton(commands);
    btnTxtReCalcPath->setObjectName(QStringLiteral("btnTxtReCalcPath"));
    btnTxtMainPrevierPath = new QPushButton(commands);
    btnTxtMainPrevierPath->setObjectName(QStringLiteral("btnTxtMainPrevierPath"));
    btnTxtMainExportPath = new QPushButton(commands);
    btnTxtMainExportPath->setObjectName(QStringLiteral("btnTxtMainExportPath"));
    for (QPushButton *button :
         {btnTxtAddPath, btnTxtReCalcPath, btnTxtMainPrevierPath, btnTxtMainExportPath})
        button->setMinimumHeight(32);
    grid->addWidget(btnTxtAddPath, 0, 0);
    grid->addWidget(btnTxtReCalcPath, 0, 1);
    grid->addWidget(btnTxtMainPrevierPath, 1, 0);
    grid->addWidget(btnTxtMainExportPath, 1, 1);
    outer->addWidget(commands);
    m_commands = commands;
    m_commandGrid = grid;
    commands->installEventFilter(this);
    retranslate();

    connect(btnTxtAddPath, &QPushButton::clicked, this, &KnifePathControl::sigOpenKnifeTypeDlg);
    connect(btnTxtReCalcPath, &QPushButton::clicked, this,
            &KnifePathControl::on_btnTxtReCalcPath_clicked);
    connect(btnTxtMainPrevierPath, &QPushButton::clicked, this,
            &KnifePathControl::on_btnTxtMainPrevierPath_clicked);
    connect(btnTxtMainExportPath, &QPushButton::clicked, this,
            &KnifePathControl::on_btnTxtMainExportPath_clicked);
    connect(chkIsShow, &QCheckBox::clicked, this, &KnifePathControl::sigChangDisplayState);
    connect(chkAllExpand, &QCheckBox::clicked, this, [this] {
        // A click toggles between all expanded and all collapsed, never to the mixed state.
        const bool expand = chkAllExpand->checkState() != Qt::Unchecked;
        chkAllExpand->setCheckState(expand ? Qt::Checked : Qt::Unchecked);
        emit sigChangExpandState(expand);
    });
    connect(m_faceGroup, &QButtonGroup::idClicked, this,
            &KnifePathControl::onFaceClicked);
    m_coordinateDlg = new SetCoordinateDlg(m_project, m_project.projectData().b4DType);
    connect(m_coordinateDlg, &SetCoordinateDlg::sigEditCoordinate, this,
            &KnifePathControl::sltEditCoordinate);
    connect(btnImgCoordinateEdit, &QPushButton::clicked, this,
            &KnifePathControl::on_btnImgCoordinateEdit_clicked);
    connect(btnImgReturn, &QPushButton::clicked, this, &KnifePathControl::on_btnImgReturn_clicked);
    connect(listWidget->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int end, const QModelIndex &, int row) {
                onRowsMoved(start, end, row);
            });
    connect(listWidget, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item, QListWidgetItem *) {
                if (bRebuilding || !item)
                    return;
                auto *card = qobject_cast<KnifePathDragWdg *>(listWidget->itemWidget(item));
                if (card && card != pActiveCard) {
                    setActiveCard(card);
                    emit sigActivePathChanged(card->pathInfo());
                }
                emit sigUpdateCutterPathSeqNum();
            });
    connect(&m_project, &ProjectManager::sigPathListChanged, this,
            &KnifePathControl::sltPathListChanged);
    refreshFaceButtons();
}

KnifePathControl::~KnifePathControl()
{
    if (m_coordinateDlg) {
        m_coordinateDlg->close();
        m_coordinateDlg->deleteLater();
        m_coordinateDlg = nullptr;
    }
}

void KnifePathControl::setReturnButtonVisible(bool visible)
{
    btnImgReturn->setVisible(visible);
}

bool KnifePathControl::returnButtonVisible() const
{
    return !btnImgReturn->isHidden();
}

void KnifePathControl::on_btnImgReturn_clicked()
{
    // The cards go first: the work area frees their records next, once the user agreed, and
    // marks the project changed only then.
    clearPathCards();
    emit sigBackSchemeWgt();
}

void KnifePathControl::on_btnImgCoordinateEdit_clicked()
{
    if (!m_coordinateDlg)
        return;
    if (QWidget *window = QApplication::activeWindow(); qobject_cast<QMainWindow *>(window)) {
        const QRect g = window->geometry();
        m_coordinateDlg->move(g.x() + g.width() - m_coordinateDlg->width() - 370, g.y() + 110);
    }
    m_coordinateDlg->setFourAxisMode(m_project.projectData().b4DType);
    SectionModals::exec(m_coordinateDlg);
}

void KnifePathControl::sltEditCoordinate(bool bShowTop, bool bShowBottom, bool bShowFront,
                                         bool bShowBack, OriginPoint emPtType)
{
    const bool shown[4] = {bShowTop, bShowBottom, bShowFront, bShowBack};
    for (int face = 0; face < 4; ++face)
        faceButtons[face]->setVisible(shown[face]);
    emit sigEditCoordinate(bShowTop, bShowBottom, bShowFront, bShowBack, emPtType,
                           m_project.projectData().b4DType);
}

void KnifePathControl::sltEditCoordinateFinshed(bool bShowTop, bool bShowBottom, bool bShowFront,
                                                bool bShowBack)
{
    const bool shown[4] = {bShowTop, bShowBottom, bShowFront, bShowBack};
    const int current = m_project.projectData().emCurMachiningAngle;
    const int face = current >= 1 && current <= 3 && shown[current] ? current : 0;
    faceButtons[face]->click();
}

void KnifePathControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

bool KnifePathControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_commands && event->type() == QEvent::Resize)
        arrangeCommandButtons();
    return QWidget::eventFilter(watched, event);
}

void KnifePathControl::arrangeCommandButtons()
{
    QPushButton *const buttons[] = {btnTxtAddPath, btnTxtReCalcPath, btnTxtMainPrevierPath,
                                    btnTxtMainExportPath};
    int widest = 0;
    for (QPushButton *button : buttons)
        widest = std::max(widest, button->sizeHint().width());
    const QMargins margins = m_commandGrid->contentsMargins();
    const int room = m_commands->width() - margins.left() - margins.right();
    // Two buttons a row while both fit whole (large fonts and long translations need one).
    const int columns = 2 * widest + std::max(6, m_commandGrid->horizontalSpacing()) <= room ? 2 : 1;
    if (columns == m_commandColumns)
        return;
    m_commandColumns = columns;
    for (QPushButton *button : buttons)
        m_commandGrid->removeWidget(button);
    for (int i = 0; i < 4; ++i)
        m_commandGrid->addWidget(buttons[i], i / columns, i % columns);
}

void KnifePathControl::retranslate()
{
    setWindowTitle(tr("Form"));
    lblPathWgtTitle->setText(tr("Operations"));
    label_2->setText(tr("Path List"));
    chkIsShow->setToolTip(tr("Show the toolpaths in the view"));
    chkAllExpand->setText(tr("Expand all"));
    chkAllExpand->setToolTip(tr("Expand or collapse every operation"));
    btnTxtAddPath->setText(tr("Add Toolpath"));
    btnTxtReCalcPath->setText(tr("Recalculate"));
    btnTxtMainPrevierPath->setText(tr("Preview"));
    btnTxtMainExportPath->setText(tr("Send to Machine"));
    btnImgCoordinateEdit->setText(tr("Origin"));
    btnImgCoordinateEdit->setToolTip(tr("Set Origin Point"));
    btnImgReturn->setToolTip(tr("Back to the scheme steps"));
    for (int face = 0; face < 4; ++face)
        faceButtons[face]->setText(tr(kFaceNames[face]));
}

void KnifePathControl::refreshFaceButtons()
{
    ProjectData &project = m_project.projectData();
    for (int face = 0; face < 4; ++face) {
        const bool exists = project.designItems.count(face) > 0;
        faceButtons[face]->setVisible(face == 0 || exists);
    }
    const int current = project.emCurMachiningAngle;
    if (current >= 0 && current < 4)
        faceButtons[current]->setChecked(true);
    if (m_coordinateDlg) {
        auto exists = [&project](int face) { return project.designItems.count(face) > 0; };
        // The top face is always worked on (its box cannot be unchecked), even before a new
        // project has made its design item.
        m_coordinateDlg->setVisibleFaces(true, exists(1), exists(2), exists(3));
        if (project.b4DType)
            m_coordinateDlg->setFourAxisMode(true);
    }
}

void KnifePathControl::onFaceClicked(int face)
{
    ProjectData &project = m_project.projectData();
    if (project.emCurMachiningAngle == face)
        return;
    project.emCurMachiningAngle = face;
    rebuildPathCards();
    emit sigCurMachiningAngleChanged(face);
}

QList<KnifePathDragWdg *> KnifePathControl::cards() const
{
    QList<KnifePathDragWdg *> list;
    for (int row = 0; row < listWidget->count(); ++row) {
        if (auto *card = qobject_cast<KnifePathDragWdg *>(listWidget->itemWidget(listWidget->item(row))))
            list.append(card);
    }
    return list;
}

void KnifePathControl::clearPathCards()
{
    pActiveCard = nullptr;
    while (listWidget->count() > 0) {
        QListWidgetItem *item = listWidget->item(0);
        QWidget *card = listWidget->itemWidget(item);
        listWidget->removeItemWidget(item);
        delete listWidget->takeItem(0);
        // Gone from the list and the window at once (its record may go before it is freed, so
        // nothing may find it by walking the window), freed once queued events no longer
        // reach it.
        if (card) {
            card->hide();
            card->setParent(nullptr);
            card->deleteLater();
        }
    }
    listWidget->clear();
}

void KnifePathControl::rebuildPathCards()
{
    bRebuilding = true;
    clearPathCards();
    for (Paths *record : currentRecords(m_project)) {
        if (record)
            addPathCard(record);
    }
    refreshSeqNumbers();
    refreshFaceButtons();
    bRebuilding = false;
}

void KnifePathControl::sltPathListChanged()
{
    rebuildPathCards();
}

void KnifePathControl::addPathCard(Paths *record)
{
    if (!record)
        return;
    auto *card = new KnifePathDragWdg(m_project, listWidget);
    card->setPathInfo(record);
    connect(card, &KnifePathDragWdg::sigDeleteWdg, this, &KnifePathControl::sltDeleteDragWdgClicked);
    connect(card, &KnifePathDragWdg::sigCopyPathInfoWgt, this, &KnifePathControl::sltCopyPathInfoWgt);
    connect(card, &KnifePathDragWdg::sigShowPathInfoWgt, this, &KnifePathControl::sigShowPathInfoWgt);
    connect(card, &KnifePathDragWdg::sigApplyPath, this, &KnifePathControl::sigApplyPath);
    connect(card, &KnifePathDragWdg::sigIsShowCutterPath, this,
            &KnifePathControl::sigIsShowCutterPath);
    connect(this, &KnifePathControl::sigChangDisplayState, card,
            &KnifePathDragWdg::sltChangDisplayState);
    connect(this, &KnifePathControl::sigChangExpandState, card,
            &KnifePathDragWdg::sltChangExpandState);
    connect(card, &KnifePathDragWdg::activationChanged, this, [this, card](bool active) {
        // setActiveCard's own activation is not a press on the card.
        if (!active || bRebuilding || m_settingActive)
            return;
        if (card != pActiveCard) {
            setActiveCard(card);
            if (card->pathInfo())
                m_project.setCurrentPath(card->pathInfo());
        } else {
            emit sigActivePathChanged(card->pathInfo());
        }
    });
    connect(card, &KnifePathDragWdg::sigHeightChanged, this, [this, card](QSize size) {
        for (int row = 0; row < listWidget->count(); ++row) {
            QListWidgetItem *item = listWidget->item(row);
            if (listWidget->itemWidget(item) == card)
                item->setSizeHint(QSize(item->sizeHint().width(), size.height()));
        }
    });
    connectCardChooser(card);
    listWidget->addItemWidget(card);
    card->updateCardHeight();
    if (QListWidgetItem *item = listWidget->item(listWidget->count() - 1))
        item->setSizeHint(QSize(card->width(), card->height()));
    refreshSeqNumbers();
}

KnifePathDragWdg *KnifePathControl::findPathCard(const std::string &id) const
{
    for (KnifePathDragWdg *card : cards()) {
        if (card->pathInfo() && card->pathInfo()->getId() == id)
            return card;
    }
    return nullptr;
}

void KnifePathControl::setActiveCard(KnifePathDragWdg *card)
{
    const bool wasSetting = m_settingActive;
    m_settingActive = true;
    if (pActiveCard && pActiveCard != card)
        pActiveCard->setActive(false);
    pActiveCard = card;
    if (card)
        card->setActive(true);
    m_settingActive = wasSetting;
    if (card) {
        if (!bRebuilding)
            emit sigActivePathChanged(card->pathInfo());
    }
}

void KnifePathControl::refreshSeqNumbers()
{
    int n = 1;
    for (KnifePathDragWdg *card : cards())
        card->setSeqNum(QStringLiteral("#%1").arg(n++));
}

void KnifePathControl::appendToDesignItem(Paths *record)
{
    DesignItem *item = m_project.currentDesignItem();
    if (!item)
        return;
    QList<Paths *> list = item->getPathList();
    list.append(record);
    item->setPathList(list);
}

void KnifePathControl::sltAddCutterPath(int type, std::vector<std::string> vecCurSelectMeshes)
{
    const int count = selectMeshes ? selectMeshes(vecCurSelectMeshes) : int(vecCurSelectMeshes.size());
    std::unique_ptr<Paths> record = OperationCatalogue::createFromTemplate(
        m_project.projectData(), type, vecCurSelectMeshes, count);
    if (!record)
        return;
    // The design item owns its records from here on; without one the record has no owner.
    if (!m_project.currentDesignItem())
        return;
    Paths *added = record.release();
    appendToDesignItem(added);
    addPathCard(added);
    setActiveCard(findPathCard(added->getId()));
    m_project.setProjectModified(true);
}

void KnifePathControl::sltCopyPathInfoWgt(Paths *pPathInfo)
{
    qCDebug(lcOperations) << "KnifePathControl::sltCopyPathInfoWgt" << " --> copy path!";
    if (!pPathInfo || !m_project.currentDesignItem())
        return;
    std::unique_ptr<Paths> copy = pPathInfo->duplicate();
    if (!copy) {
        qCDebug(lcOperations) << "sltCopyPathInfoWgt" << "copy PathInfo failed";
        return;
    }
    copy->setId(QUuid::createUuid().toString().toStdString());
    Paths *added = copy.release();
    appendToDesignItem(added);
    addPathCard(added);
    setActiveCard(findPathCard(added->getId()));
    m_project.setProjectModified(true);
}

void KnifePathControl::sltDeleteDragWdgClicked()
{
    auto *card = qobject_cast<KnifePathDragWdg *>(sender());
    if (!card || !card->pathInfo())
        return;
    Paths *record = card->pathInfo();
    const std::string id = record->getId();
    if (m_exportDialog)
        m_exportDialog->forgetRecord(id);
    const bool heard = isSignalConnected(QMetaMethod::fromSignal(&KnifePathControl::sigDeletePath));
    emit sigDeletePath(id);
    // The work area frees the record with its meshes; without one the list does.
    if (DesignItem *item = m_project.currentDesignItem()) {
        QList<Paths *> list = item->getPathList();
        if (list.removeOne(record)) {
            item->setPathList(list);
            if (!heard) {
                if (m_project.currentPath() == record)
                    m_project.setCurrentPath(nullptr);
                delete record;
            }
        }
    }
    for (int row = 0; row < listWidget->count(); ++row) {
        QListWidgetItem *item = listWidget->item(row);
        if (listWidget->itemWidget(item) != card)
            continue;
        if (card == pActiveCard) {
            card->setActive(false);
            pActiveCard = nullptr;
            if (!bRebuilding)
                emit sigActivePathChanged(nullptr);
        }
        listWidget->removeItemWidget(item);
        delete listWidget->takeItem(row);
        card->hide();
        card->deleteLater();
        break;
    }
    refreshSeqNumbers();
    emit sigUpdateCutterPathSeqNum();
    m_project.setProjectModified(true);
}

QList<Paths *> KnifePathControl::computeMovedOrder(const QList<Paths *> &records, int start,
                                                   int end, int row)
{
    const int n = records.size();
    if (start < 0 || end < start || end >= n || row < 0 || row > n ||
        (row >= start && row <= end + 1))
        return records;
    QList<Paths *> moved = records.mid(start, end - start + 1);
    QList<Paths *> rest = records;
    rest.erase(rest.begin() + start, rest.begin() + end + 1);
    const int at = row > end ? row - (end - start + 1) : row;
    for (int i = 0; i < moved.size(); ++i)
        rest.insert(at + i, moved[i]);
    return rest;
}

void KnifePathControl::onRowsMoved(int start, int end, int row)
{
    DesignItem *item = m_project.currentDesignItem();
    if (!item)
        return;
    // The rows already show the new order; the design item follows it.
    QList<Paths *> order;
    for (KnifePathDragWdg *card : cards())
        order.append(card->pathInfo());
    const QList<Paths *> old = item->getPathList();
    if (order.size() != old.size())
        order = computeMovedOrder(old, start, end, row);
    item->setPathList(order);
    refreshSeqNumbers();
    emit sigUpdateCutterPathSeqNum();
    m_project.setProjectModified(true);
}

void KnifePathControl::sltChangePathName(std::string strId, QString strName)
{
    Q_UNUSED(strName)
    if (KnifePathDragWdg *card = findPathCard(strId))
        card->refreshPathName();
}

void KnifePathControl::sltUpdatePathListName()
{
    for (KnifePathDragWdg *card : cards()) {
        card->refreshPathName();
        card->refreshToolRows();
    }
}

void KnifePathControl::updatePathState(const std::string &id, int state)
{
    if (KnifePathDragWdg *card = findPathCard(id))
        card->setPathState(state);
}

QMap<int, QList<Paths *>> KnifePathControl::collectPathsByFace() const
{
    QMap<int, QList<Paths *>> byFace;
    ProjectData &project = m_project.projectData();
    if (project.b4DType) {
        static const double kAngles[] = {0.0, 180.0, 270.0, 90.0};
        for (const auto &entry : project.designItems) {
            if (entry.first < 0 || entry.first > 3 || !entry.second)
                continue;
            QList<Paths *> list;
            for (Paths *record : entry.second->getPathList()) {
                if (!record)
                    continue;
                record->setPathAngle(kAngles[entry.first]);
                list.append(record);
            }
            byFace.insert(entry.first, list);
        }
        return byFace;
    }
    // A three-axis project without a design item for its face has nothing to offer.
    DesignItem *item = m_project.currentDesignItem();
    if (!item)
        return byFace;
    QList<Paths *> list;
    for (Paths *record : item->getPathList()) {
        if (!record)
            continue;
        record->setPathAngle(-1.0);
        list.append(record);
    }
    byFace.insert(project.emCurMachiningAngle, list);
    return byFace;
}

void KnifePathControl::on_btnTxtReCalcPath_clicked()
{
    QList<Paths *> records;
    for (KnifePathDragWdg *card : cards())
        records.append(card->pathInfo());
    emit sigRecalculatePaths(records);
    emit sigChangDisplayState(true);
}

void KnifePathControl::on_btnTxtMainPrevierPath_clicked()
{
    openExportDialog(true);
}

void KnifePathControl::on_btnTxtMainExportPath_clicked()
{
    if (!bNeedPreview) {
        openExportDialog(false);
        return;
    }
    const int answer = SectionModals::choose(
        this, tr("Tips"), tr("This project has not been previewed. Preview it?"),
        {tr("Preview"), tr("Send Anyway")});
    if (answer == 0)
        openExportDialog(true);
    else if (answer == 1)
        openExportDialog(false);
}

void KnifePathControl::openExportDialog(bool preview)
{
    const QMap<int, QList<Paths *>> byFace = collectPathsByFace();
    // The user checks the records in the export dialog, made on first need.
    if (!m_exportDialog) {
        m_exportDialog = new ExportPathsWidget(m_project, this);
        connect(m_exportDialog, &ExportPathsWidget::sigUpdatePathListInfo, this,
                &KnifePathControl::sltUpdatePathListName);
        connect(m_exportDialog, &ExportPathsWidget::sigSendToMachine, this,
                &KnifePathControl::sigSendToMachine);
    }
    m_exportDialog->clearExportState();
    m_exportDialog->setPathsBySurface(byFace);
    m_exportDialog->rebuildPathTree(true);
    m_exportDialog->setPreviewMode(preview);
    if (SectionModals::exec(m_exportDialog) != QDialog::Accepted)
        return;
    const QList<Paths *> chosen = m_exportDialog->checkedPaths();
    if (chosen.isEmpty()) {
        SectionModals::warn(this, tr("Warning"),
                               preview ? tr("No path selected!") : tr("No selected paths."));
        return;
    }
    if (preview) {
        bNeedPreview = false;
        emit sigPreviewPath(chosen);
    } else {
        emit sigExportToolPaths(chosen);
    }
}

void KnifePathControl::connectCardChooser(KnifePathDragWdg *card)
{
    const auto choosing = [this, card] {
        if (card->pathInfo())
            m_choosingPathId = card->pathInfo()->getId();
        return card->pathInfo();
    };
    connect(card, &KnifePathDragWdg::sigStartChooseObj, this,
            [this, card](const std::vector<std::string> &ids, QWidget *widget, int type) {
                sltStartChooseObj(card, ids, widget, type);
            });
    connect(card, &KnifePathDragWdg::sigEndChooseObj, this, &KnifePathControl::sigEndChooseObj);
    connect(card, &KnifePathDragWdg::sigClearChooseObj, this, [this, choosing] {
        choosing();
        emit sigClearChooseObj();
    });
    connect(card, &KnifePathDragWdg::sigEnableMenuList, this,
            &KnifePathControl::sigEnableMenuList);
    connect(card, &KnifePathDragWdg::sigGenerateContour, this,
            [this, choosing] { emit sigGenerateContour(choosing()); });
    connect(card, &KnifePathDragWdg::sigClearContour, this,
            [this, choosing] { emit sigClearContour(choosing()); });
    connect(card, &KnifePathDragWdg::sigCloseChooseDlg, this,
            [this, choosing] { emit sigCloseChooseDlg(choosing()); });
}

void KnifePathControl::sltStartChooseObj(KnifePathDragWdg *card,
                                         const std::vector<std::string> &lstObjID,
                                         QWidget *widget, int emChooseType)
{
    Paths *record = card->pathInfo();
    m_choosingPathId = record ? record->getId() : std::string();
    if (card != pActiveCard) {
        // setActiveCard announces the record unless the list is being rebuilt.
        setActiveCard(card);
    }
    m_project.setCurrentPath(record);
    emit sigStartChooseObj(lstObjID, widget, emChooseType);
}

void KnifePathControl::setChosenObjects(const std::vector<std::string> &lstObjID, int nCount,
                                        bool bEnd)
{
    if (!m_choosingPathId.empty())
        if (KnifePathDragWdg *card = findPathCard(m_choosingPathId))
            card->endChooseObj(lstObjID, nCount, bEnd);
    if (bEnd)
        m_choosingPathId.clear();
}
