/*
 * Fills two tabbed lists with the project's models and the current design item's layers, and turns
 * what the user does on their rows into signals carrying graphic ids. Rows come in through
 * refreshLists or the row methods; later events return as list signals, pass through the menu
 * slots, rowShown or selectRows, and leave as the dialog's own signals. The show-all boxes both
 * drive the rows (setAllShown) and follow them (syncShowAll), so code that sets a box to match its
 * rows blocks its signals first. A reorder is applied to the project here before it is announced.
 * Tab clicks lead to switchPage, which keeps page, header colours and height in step.
 */
#include "ObjectDlg.h"

#include "internal/EditNames.h"
#include "internal/DialogFrame.h"
#include "internal/ObjectListCommands.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <widgets/MenuTitleWdg.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Hands back two things: the header as the result and its layout through row, which is overwritten
// on each call. The object name matters beyond lookup, because switchPage colours the header with
// a style sheet selector on that name.
QWidget *tabHeader(QWidget *parent, const char *name, QHBoxLayout *&row)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QLatin1String(name));
    header->setAttribute(Qt::WA_Hover);
    row = new QHBoxLayout(header);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 5, 0);
    return header;
}

// Reads the tick boxes inside the row widgets, not the graphics. A row without a widget or without
// a box counts as hidden, and an empty list gives false, so a caller that wants another answer for
// an empty list has to add it, as syncShowAll does for models.
bool anyRowShown(const CustomListWidget *list)
{
    for (int i = 0; i < list->count(); ++i) {
        QWidget *row = list->itemWidget(list->item(i));
        auto *box = row ? row->findChild<QCheckBox *>() : nullptr;
        if (box && box->isChecked())
            return true;
    }
    return false;
}
} // namespace

ObjectDlg::ObjectDlg(ProjectManager &project, QWidget *parent)
    : BaseRoundedWgt(parent), m_project(project)
{
    setObjectName(QLatin1String(EditNames::kObjectDlg));
    resize(280, 166);
    setFixedWidth(280);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 16, 0, 9);
    m_title = editing::addTitleBar(this, outer, QString(), 48);
    m_title->setContentsMargins(16, 0, 16, 0);
    connect(m_title, &MenuTitleWdg::sigCloseWindow, this, &ObjectDlg::sltCloseWindow);

    m_tabBar = new QWidget(this);
    m_tabBar->setObjectName(QStringLiteral("wgtTabBar2"));
    auto *tabRow = new QHBoxLayout(m_tabBar);
    tabRow->setSpacing(0);
    tabRow->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout *row = nullptr;
    // The same row pointer serves both headers, so the model tab's widgets must be added before
    // the second tabHeader call repoints it at the layers header.
    QWidget *modelHeader = tabHeader(m_tabBar, "widget_ContainersObjectModel", row);
    m_modelTab = new QPushButton(modelHeader);
    m_modelTab->setObjectName(QStringLiteral("btn_ObjectModel"));
    m_modelTab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_modelTab->setMinimumHeight(32);
    m_modelTab->setCheckable(true);
    m_modelTab->setChecked(true);
    m_modelsBox = new QCheckBox(modelHeader);
    m_modelsBox->setObjectName(QStringLiteral("checkBox_ObjectMoel"));
    m_modelsBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_modelsBox->setMinimumWidth(20);
    m_modelsBox->setChecked(true);
    row->addWidget(m_modelTab);
    row->addWidget(m_modelsBox);
    QWidget *layerHeader = tabHeader(m_tabBar, "widget_ContainersObjectLayers", row);
    m_layerTab = new QPushButton(layerHeader);
    m_layerTab->setObjectName(QStringLiteral("btn_ObjectLayer"));
    m_layerTab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layerTab->setFixedHeight(32);
    m_layersBox = new QCheckBox(layerHeader);
    m_layersBox->setObjectName(QStringLiteral("checkBox_ObjectLayers"));
    m_layersBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_layersBox->setMinimumSize(20, 20);
    m_layersBox->setChecked(true);
    m_addLayer = new QPushButton(layerHeader);
    m_addLayer->setObjectName(QStringLiteral("btnAddLayer"));
    m_addLayer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_addLayer->setMinimumSize(25, 25);
    row->addWidget(m_layerTab);
    row->addWidget(m_layersBox);
    row->addWidget(m_addLayer);
    tabRow->addWidget(modelHeader);
    tabRow->addWidget(layerHeader);
    outer->addWidget(m_tabBar);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("stackedWidget"));
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("page"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_models = new CustomListWidget(page);
    m_models->setObjectName(QStringLiteral("listWidget_model"));
    pageLayout->addWidget(m_models);
    pageLayout->addStretch(1);
    auto *page2 = new QWidget(m_pages);
    page2->setObjectName(QStringLiteral("page_2"));
    auto *page2Layout = new QVBoxLayout(page2);
    page2Layout->setContentsMargins(0, 0, 0, 0);
    m_layers = new CustomListWidget(page2);
    m_layers->setObjectName(QStringLiteral("listWidget_Layers"));
    page2Layout->addWidget(m_layers);
    page2Layout->addStretch(1);
    m_pages->addWidget(page);
    m_pages->addWidget(page2);
    outer->addWidget(m_pages, 1);
    // Needs the title bar and both tab buttons, which exist by now; the title was created empty
    // and gets its text here.
    retranslate();

    // The ids 0 and 1 equal the page indexes in m_pages, which lets switchPage use the clicked id
    // directly as a page index.
    m_tabs = new QButtonGroup(this);
    m_tabs->addButton(m_modelTab, 0);
    m_tabs->addButton(m_layerTab, 1);
    connect(m_tabs, &QButtonGroup::idClicked, this, &ObjectDlg::switchPage);
    // The list heights at this moment become the floor that adjustHeight works with, so they must
    // be stored before the click below, which already calls it.
    m_minModelHeight = m_models->height() + 10;
    m_minLayerHeight = m_layers->height();
    // The button is checked already, and an exclusive group keeps it checked, but a click still
    // emits idClicked. That runs switchPage(0) once, giving the headers their colours and the
    // dialog its first height.
    m_modelTab->click();

    // Either list may report a new size, but adjustHeight measures the list on the current page,
    // so a change on the hidden page has its effect when that page is opened.
    for (CustomListWidget *list : {m_models, m_layers})
        connect(list, &CustomListWidget::sizeChanged, this, &ObjectDlg::adjustHeight);
    // Removing the last shown row can leave nothing visible, so the show-all box is worked out
    // again after a removal.
    connect(m_layers, &CustomListWidget::itemsRemoved, this,
            [this] { syncShowAll(m_layers, m_layersBox, false); });
    connect(m_models, &CustomListWidget::itemsRemoved, this,
            [this] { syncShowAll(m_models, m_modelsBox, true); });
    connect(m_layers, &CustomListWidget::sigSendLayersMenuSeletMessage, this,
            &ObjectDlg::sltGetLayersMenuSeletMessage);
    connect(m_layers, &CustomListWidget::sig2DGraphicsListUpdated, this,
            &ObjectDlg::sltUpdate2DLayerGraphicsList);
    connect(m_layers, &CustomListWidget::itemChecked, this,
            [this](QListWidgetItem *item, bool checked, CustomListWidget::ItemType type) {
                onLayerItemChecked(item, checked, type);
            });
    connect(m_layers, &CustomListWidget::itemColorChanged, this, &ObjectDlg::sltItemColorChanged);
    connect(m_models, &CustomListWidget::sigSend3DMenuSeletMessage, this,
            &ObjectDlg::sltGetModelMenuSeletMessage);
    connect(m_models, &CustomListWidget::itemChecked, this,
            [this](QListWidgetItem *item, bool checked, CustomListWidget::ItemType type) {
                onModelItemChecked(item, checked, type);
            });
    connect(m_models, &CustomListWidget::itemColorChanged, this, &ObjectDlg::sltItemColorChanged);
    // The signal is toggled, which also fires when code changes the box, not only on a user's
    // click. That is why refreshLists and syncShowAll block the box, and why the initial
    // setChecked calls above come before these connections.
    connect(m_layersBox, &QCheckBox::toggled, this, &ObjectDlg::onCheckBoxObjectLayersToggled);
    connect(m_modelsBox, &QCheckBox::toggled, this, &ObjectDlg::onCheckBoxObjectMoelToggled);
    connect(m_addLayer, &QPushButton::clicked, this, &ObjectDlg::on_btnAddLayer_clicked);
}

ObjectDlg::~ObjectDlg() = default;

void ObjectDlg::retranslate()
{
    m_title->setTitle(tr("Object list"));
    m_modelTab->setText(tr("Model"));
    m_layerTab->setText(tr("Layers"));
}

// Texts set with tr() do not change by themselves when a translator is installed; Qt sends
// LanguageChange and the strings have to be fetched again.
void ObjectDlg::changeEvent(QEvent *event)
{
    BaseRoundedWgt::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void ObjectDlg::paintEvent(QPaintEvent *) { editing::paintStyledBackground(this); }

// The dialog is hidden, not destroyed, so its rows and current page are still there when it is
// shown again. The signal carries the dialog's name so that a receiver can tell which one was
// closed.
void ObjectDlg::sltCloseWindow()
{
    emit sigcloseBtnCheckable(QLatin1String(EditNames::kObjectDlg));
    hide();
}

// Runs on a tab click; an index other than 0 or 1 is ignored. The page is changed before
// adjustHeight because that method picks its list by the current page. The colours use object name
// selectors so that they apply to the header alone and do not spread to the button and box inside
// it.
void ObjectDlg::switchPage(int index)
{
    if (index < 0 || index > 1)
        return;
    m_pages->setCurrentIndex(index);
    adjustHeight();
    const QString shown = QStringLiteral("background-color: #FFFFFF;");
    const QString other = QStringLiteral("background-color: #F6F6F6;");
    m_modelTab->parentWidget()->setStyleSheet(
        QStringLiteral("QWidget#widget_ContainersObjectModel{%1}").arg(index == 0 ? shown : other));
    m_layerTab->parentWidget()->setStyleSheet(
        QStringLiteral("QWidget#widget_ContainersObjectLayers{%1}").arg(index == 1 ? shown : other));
}

// Fixes the height from the parts above the list plus the list itself, but never below the floor
// for that tab. With a tab bar of 32, a title of 48, a list of 200 and a floor of 110 the result
// is 32 + 48 + 50 + 200 = 330; with a list of 60 the floor applies and it is 240. The parent is
// then told that its geometry may have changed, so that the layout around it can follow.
void ObjectDlg::adjustHeight()
{
    CustomListWidget *list = currentList();
    const int least = list == m_models ? m_minModelHeight : m_minLayerHeight;
    setFixedHeight(m_tabBar->height() + m_title->height() + 50 + std::max(list->height(), least));
    if (parentWidget())
        parentWidget()->updateGeometry();
}

CustomListWidget *ObjectDlg::currentList() const
{
    return m_pages->currentIndex() == 0 ? m_models : m_layers;
}

// Goes through a click instead of setting the page, so the checked tab, the header colours and the
// height change together. The group returns null for an unknown id, which is how other values come
// to do nothing.
void ObjectDlg::showPage(int index)
{
    if (QAbstractButton *tab = m_tabs->button(index))
        tab->click();
}

// The click comes after the lists are filled, so that switchPage measures the new rows and brings
// tab and page into agreement.
void ObjectDlg::refreshAndShowModels()
{
    refreshLists();
    m_modelTab->click();
}

void ObjectDlg::setListsChooseMode(bool on)
{
    m_models->setChooseMode(on);
    m_layers->setChooseMode(on);
    m_addLayer->setEnabled(!on);
}

// The loop does not stop at the first hit: if several graphics are active, the last in the item's
// order is marked. With none active, or no current design item, the list keeps the mark it has.
void ObjectDlg::markActiveLayer()
{
    DesignItem *item = m_project.currentDesignItem();
    if (!item)
        return;
    int active = -1;
    for (const Graphics *graphic : item->getGraphicsList()) {
        if (graphic && graphic->getActiveState())
            active = graphic->getId();
    }
    if (active != -1)
        m_layers->setActiveLayer(active);
}

void ObjectDlg::insertLayerRow(Graphics *graphic, int row)
{
    m_layers->addLayerItem(graphic, row);
}

void ObjectDlg::appendModelRow(Graphics *graphic)
{
    m_pages->setCurrentIndex(0);
    m_models->addModelItem(graphic);
}

void ObjectDlg::clearLayerRows()
{
    m_layers->removeAllItems();
}

void ObjectDlg::clearAllRows()
{
    m_models->removeAllItems();
    m_layers->removeAllItems();
}

int ObjectDlg::layerCount() const
{
    return m_layers->count();
}

// Goes by the last suffix alone, ignoring case, and never opens the file: "plan.v2.DXF" gives 1,
// "board.GTL" gives 0, and a name without a suffix gives -1. The sets are built on the first call
// and reused.
int ObjectDlg::fileKind(const QString &path)
{
    if (path.isEmpty())
        return -1;
    static const QSet<QString> layers = {"dxf", "svg", "png", "jpg", "jpeg", "bmp"};
    // Board fabrication files go with the models; "gbx" and "exc" are the Gerber X2 and
    // Excellon names boards also come with.
    static const QSet<QString> models = {
        "stl", "step", "stp", "obj", "gbr", "gdl", "gtl", "pho", "gpt", "gpb", "gbl", "gbp",
        "grb", "top", "bot", "gm2", "gbo", "gko", "art", "cmp", "sol", "gm3", "gbs", "gts",
        "gto", "gtp", "gm1", "gm4", "xln", "drl", "pcb", "wt5", "txt", "rou", "gbx", "exc"};
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (layers.contains(suffix))
        return 1;
    if (models.contains(suffix))
        return 0;
    return -1;
}

// Rebuilds the rows from the project and announces the show state of each graphic, so that
// receivers can bring their view in line with it. Null entries are skipped. Without a current
// design item the layer list stays empty and the layers box keeps its state.
void ObjectDlg::refreshLists()
{
    clearAllRows();
    ProjectData &project = m_project.projectData();
    bool anyModelShown = false;
    for (const std::unique_ptr<Graphics> &model : project.lst3DModels) {
        if (!model)
            continue;
        appendModelRow(model.get());
        anyModelShown = anyModelShown || model->getShowState();
        emit sigObjectIsShow(model->getId(), model->getShowState(), true);
    }
    {
        // Unblocked, a change of this box would run setAllShown and overwrite the individual
        // states: with one model shown and one hidden, ticking it would show both. An empty model
        // list leaves the box ticked.
        const QSignalBlocker blocker(m_modelsBox);
        m_modelsBox->setChecked(anyModelShown || m_models->count() == 0);
    }
    m_layers->removeAllItems();
    DesignItem *item = m_project.currentDesignItem();
    if (!item)
        return;
    bool anyLayerShown = false;
    for (Graphics *graphic : item->getGraphicsList()) {
        if (!graphic)
            continue;
        m_layers->addLayerItem(graphic, -1);
        anyLayerShown = anyLayerShown || graphic->getShowState();
        emit sigObjectIsShow(graphic->getId(), graphic->getShowState(), false);
    }
    // Blocked for the same reason as the models box, but here an empty list leaves the box
    // unticked.
    const QSignalBlocker blocker(m_layersBox);
    m_layersBox->setChecked(anyLayerShown);
}

// Works in two passes: the boxes are changed silently, then one signal goes out per row, including
// rows that were already in the wanted state. By the time the first receiver runs, the row boxes
// agree with each other.
void ObjectDlg::setAllShown(CustomListWidget *list, QCheckBox *, bool checked, bool models)
{
    {
        const QSignalBlocker blocker(list);
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *row = list->item(i);
            QWidget *widget = list->itemWidget(row);
            auto *box = widget ? widget->findChild<QCheckBox *>() : nullptr;
            if (box && box->isChecked() != checked) {
                // With the box silenced, nothing that listens to it can record the new state, so
                // the row's kShownRole is written here as well.
                const QSignalBlocker rowBlocker(box);
                box->setChecked(checked);
                row->setData(CustomListWidget::kShownRole, checked);
            }
        }
    }
    for (int i = 0; i < list->count(); ++i)
        emit sigObjectIsShow(list->item(i)->data(CustomListWidget::kIdRole).toInt(), checked, models);
}

void ObjectDlg::onCheckBoxObjectLayersToggled(bool checked)
{
    setAllShown(m_layers, m_layersBox, checked, false);
}

void ObjectDlg::onCheckBoxObjectMoelToggled(bool checked)
{
    setAllShown(m_models, m_modelsBox, checked, true);
}

// The box is ticked as soon as one row is shown: of three layers with one visible it is ticked,
// and it clears when that one is hidden. Signals are blocked because the toggle would otherwise
// reach setAllShown and show the other two as well.
void ObjectDlg::syncShowAll(CustomListWidget *list, QCheckBox *box, bool models)
{
    const QSignalBlocker blocker(box);
    box->setChecked(anyRowShown(list) || (models && list->count() == 0));
}

// Common path for a ticked row box and for the show and hide menu entries. syncShowAll reads the
// row boxes, so the row's own box must already have its new state when this is called.
void ObjectDlg::rowShown(QListWidgetItem *item, bool checked, bool models)
{
    if (!item)
        return;
    emit sigObjectIsShow(item->data(CustomListWidget::kIdRole).toInt(), checked, models);
    if (models)
        syncShowAll(m_models, m_modelsBox, true);
    else
        syncShowAll(m_layers, m_layersBox, false);
}

void ObjectDlg::onLayerItemChecked(QListWidgetItem *item, bool checked, int)
{
    rowShown(item, checked, false);
}

void ObjectDlg::onModelItemChecked(QListWidgetItem *item, bool checked, int)
{
    rowShown(item, checked, true);
}

// The ids are collected before anything is emitted, so a receiver may change the selection or the
// list without disturbing the loop. An empty selection sends nothing.
void ObjectDlg::selectRows(const CustomListWidget *list, bool select, bool models)
{
    // The list's whole selection, not only the row the command came from.
    QList<int> ids;
    for (QListWidgetItem *row : list->selectedItems())
        ids << row->data(CustomListWidget::kIdRole).toInt();
    if (ids.isEmpty())
        return;
    if (select)
        emit sigSelectLayerOrModel(ids, models);
    else
        emit sigUnselectLayerOrModel(ids, models);
}

// Most entries act on the row the menu came from, while select and deselect take the list's whole
// selection. Message types that are not for layers fall through to default.
void ObjectDlg::sltGetLayersMenuSeletMessage(CustomListWidget::MenuMessageType msgType,
                                             QListWidgetItem *item, QString)
{
    if (!item)
        return;
    const int id = item->data(CustomListWidget::kIdRole).toInt();
    switch (msgType) {
    case CustomListWidget::LayerActivate: emit sigActiveLayer(id); break;
    case CustomListWidget::LayerShow: rowShown(item, true, false); break;
    case CustomListWidget::LayerHide: rowShown(item, false, false); break;
    // The new name is read from the row, not from the message text, so the list must have stored
    // it in kNameRole before it sends the message.
    case CustomListWidget::LayerRename:
        emit sigRenameLayerOrModel(id, item->data(CustomListWidget::kNameRole).toString(), false);
        break;
    case CustomListWidget::LayerDelete: emit sigDeleteLayerOrModel(id, false); break;
    // Sends the row's position as the index for the new layer, whereas the add button sends -1.
    case CustomListWidget::LayerInsert: emit sigAddNewLayer(m_layers->row(item)); break;
    case CustomListWidget::LayerSelect: selectRows(m_layers, true, false); break;
    case CustomListWidget::LayerDeselect: selectRows(m_layers, false, false); break;
    default: break;
    }
}

void ObjectDlg::sltGetModelMenuSeletMessage(CustomListWidget::MenuMessageType msgType,
                                            QListWidgetItem *item, QString)
{
    if (!item)
        return;
    const int id = item->data(CustomListWidget::kIdRole).toInt();
    switch (msgType) {
    case CustomListWidget::ModelShow: rowShown(item, true, true); break;
    case CustomListWidget::ModelHide: rowShown(item, false, true); break;
    case CustomListWidget::ModelRename:
        emit sigRenameLayerOrModel(id, item->data(CustomListWidget::kNameRole).toString(), true);
        break;
    case CustomListWidget::ModelDelete: emit sigDeleteLayerOrModel(id, true); break;
    case CustomListWidget::ModelSelect: selectRows(m_models, true, true); break;
    case CustomListWidget::ModelDeselect: selectRows(m_models, false, true); break;
    case CustomListWidget::ModelClone: emit sigCloneModel(id); break;
    case CustomListWidget::ModelTraceContour: emit sigTrace3DModelContour(id); break;
    default: break;
    }
}

// One slot serves both lists and tells them apart by sender(), so it works only when invoked
// through a signal; called directly it finds no list and returns.
void ObjectDlg::sltItemColorChanged(QListWidgetItem *item, QColor color)
{
    auto *list = qobject_cast<CustomListWidget *>(sender());
    if (!list || !item)
        return;
    emit sigObjectColorChanged(item->data(CustomListWidget::kIdRole).toInt(), color, list != m_layers);
}

// The pointers in graphicsList are read for their ids, so they must still be alive. With layers 3,
// 5, 8 dragged into the order 8, 3, 5, m_orderBefore becomes 3, 5, 8 and applyOrder receives 8, 3,
// 5.
void ObjectDlg::sltUpdate2DLayerGraphicsList(QList<Graphics *> graphicsList)
{
    DesignItem *item = m_project.currentDesignItem();
    if (!item)
        return;
    // Must be taken before applyOrder runs, or orderBeforeLastMove would return the new order.
    m_orderBefore.clear();
    for (const Graphics *g : item->getGraphicsList())
        if (g)
            m_orderBefore << g->getId();
    // By id against the item's own records: a list from elsewhere never puts a foreign or
    // doubled pointer into the item, which owns its records.
    QList<int> ids;
    for (const Graphics *g : graphicsList)
        if (g)
            ids << g->getId();
    editing::LayerOrderCommand::applyOrder(m_project, ids);
    // Sent last, so that receivers find the new order applied and the old one stored.
    emit sigUpdateLayersOrder();
}

// Opens the layers tab first, so that the list the new layer belongs to is in view when the
// request goes out.
void ObjectDlg::on_btnAddLayer_clicked()
{
    m_layerTab->click();
    emit sigAddNewLayer(-1);
}
