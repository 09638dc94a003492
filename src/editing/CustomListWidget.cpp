/*
 * Shows layers and models as list rows, each with an icon, a name that can be edited in place, a
 * visibility box and a colour swatch. A row's item keeps a copy of its record's state in data
 * roles plus a pointer to the record, which the list does not own. The list does not write to the
 * records: menu choices, boxes, renames and colours go out as signals carrying the row, and
 * listeners act on them. Rows are found again from their widgets through the widget's parent.
 * Wherever the number of rows changes, the height has to be fitted again.
 */
#include "CustomListWidget.h"

#include "internal/EditModals.h"

#include <project/Graphics.h>
#include <widgets/SimpleRenameEdit.h>

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

#include <algorithm>

namespace {
// A drag started here carries both formats, the row's kind and its index. dropEvent treats a drop
// as a row move only when both are there.
const char kKindMime[] = "application/x-item-type";
const char kRowMime[] = "application/x-source-row";
const char kActiveName[] = "border:none; color: #008800;";
const char kInactiveName[] = "border:none; color: #000000;";

// The menu entries, in menu order; the object name tells them apart in every language.
struct Entry
{
    const char *name;
    const char *text;
};
// The position of an entry must match the slot at the same position in the constructor. Both menus
// have eight entries, which the loops there and in retranslate count on.
constexpr Entry kLayerEntries[] = {
    {"Select", QT_TRANSLATE_NOOP("CustomListWidget", "Select")},
    {"Deselect", QT_TRANSLATE_NOOP("CustomListWidget", "Deselect")},
    {"Active", QT_TRANSLATE_NOOP("CustomListWidget", "Active")},
    {"Show", QT_TRANSLATE_NOOP("CustomListWidget", "Show")},
    {"Hide", QT_TRANSLATE_NOOP("CustomListWidget", "Hide")},
    {"Rename", QT_TRANSLATE_NOOP("CustomListWidget", "Rename")},
    {"Delete", QT_TRANSLATE_NOOP("CustomListWidget", "Delete")},
    {"Insert", QT_TRANSLATE_NOOP("CustomListWidget", "Insert")},
};
constexpr Entry kModelEntries[] = {
    {"Select", QT_TRANSLATE_NOOP("CustomListWidget", "Select")},
    {"Deselect", QT_TRANSLATE_NOOP("CustomListWidget", "Deselect")},
    {"Show", QT_TRANSLATE_NOOP("CustomListWidget", "Show")},
    {"Hide", QT_TRANSLATE_NOOP("CustomListWidget", "Hide")},
    {"Rename", QT_TRANSLATE_NOOP("CustomListWidget", "Rename")},
    {"Delete", QT_TRANSLATE_NOOP("CustomListWidget", "Delete")},
    {"Clone Model", QT_TRANSLATE_NOOP("CustomListWidget", "Clone Model")},
    {"Trace 3D Contour", QT_TRANSLATE_NOOP("CustomListWidget", "Trace 3D Contour")},
};
const char kTips[] = QT_TRANSLATE_NOOP("CustomListWidget", "Tips");
const char kCannotDeleteActive[] =
    QT_TRANSLATE_NOOP("CustomListWidget", "Can't delete [Active] status Layer.");
const char kLayerRemove[] = QT_TRANSLATE_NOOP(
    "CustomListWidget", "Layer Remove cannot be undone.Do you want to Continue?");
const char kModelRemove[] = QT_TRANSLATE_NOOP(
    "CustomListWidget", "Model Remove cannot be undone.Do you want to Continue?");

// QColor's name() has the form #rrggbb, so the swatch shows no transparency: a half transparent
// red still appears as #ff0000.
QString swatchStyle(const QColor &color)
{
    return QStringLiteral("border-radius: 7px; border: 1px solid #EAEBEE; background-color: %1;")
        .arg(color.name());
}
} // namespace

CustomListWidget::CustomListWidget(QWidget *parent) : QListWidget(parent)
{
    qRegisterMetaType<Graphics *>("Graphics*");
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // The view's own item editor stays off because names are edited in the field inside each row.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_layerMenu = new QMenu(this);
    m_modelMenu = new QMenu(this);
    using Slot = void (CustomListWidget::*)();
    const Slot layerSlots[] = {&CustomListWidget::sltChooseLayer2DItem,
                               &CustomListWidget::sltDeselectLayer2DItem,
                               &CustomListWidget::sltActivate2DItem,
                               &CustomListWidget::sltShow2DItem,
                               &CustomListWidget::sltHide2DItem,
                               &CustomListWidget::sltRename2DItem,
                               &CustomListWidget::sltDelete2DItem,
                               &CustomListWidget::sltInsertNewLayer2DItem};
    const Slot modelSlots[] = {&CustomListWidget::sltChoose3DItem,
                               &CustomListWidget::sltDeselect3DItem,
                               &CustomListWidget::sltShow3DItem,
                               &CustomListWidget::sltHide3DItem,
                               &CustomListWidget::sltRename3DItem,
                               &CustomListWidget::sltDelete3DItem,
                               &CustomListWidget::slClonModel3DItem,
                               &CustomListWidget::sltTrackOutline3DItem};
    for (int i = 0; i < 8; ++i) {
        // Actions are created without text; retranslate fills it in, both here and after a change
        // of language.
        QAction *layer = m_layerMenu->addAction(QString());
        layer->setObjectName(QLatin1String(kLayerEntries[i].name));
        connect(layer, &QAction::triggered, this, layerSlots[i]);
        QAction *model = m_modelMenu->addAction(QString());
        model->setObjectName(QLatin1String(kModelEntries[i].name));
        connect(model, &QAction::triggered, this, modelSlots[i]);
    }
    retranslate();
    setSpacing(6);
    connect(this, &QListWidget::itemDoubleClicked, this, &CustomListWidget::onItemDoubleClicked);
    fitHeight();
}

CustomListWidget::~CustomListWidget() = default;

// Texts are matched to actions by position, so the menus must hold their entries in table order.
void CustomListWidget::retranslate()
{
    const QList<QAction *> layer = m_layerMenu->actions();
    const QList<QAction *> model = m_modelMenu->actions();
    for (int i = 0; i < 8; ++i) {
        layer.at(i)->setText(tr(kLayerEntries[i].text));
        model.at(i)->setText(tr(kModelEntries[i].text));
    }
}

void CustomListWidget::changeEvent(QEvent *event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void CustomListWidget::addModelItem(Graphics *record)
{
    createRow(record, -1, ModelItem);
    fitHeight();
}

// A row below 0 or beyond the end appends.
void CustomListWidget::addLayerItem(Graphics *record, int row)
{
    createRow(record, row, LayerItem);
    fitHeight();
}

// Makes the item and its widget from the record, which must not be null. The item goes into the
// list first, because setItemWidget works on an item the list already holds. The height is left to
// the caller.
QListWidgetItem *CustomListWidget::createRow(Graphics *record, int index, ItemType kind)
{
    auto *item = new QListWidgetItem;
    if (index < 0 || index > count())
        index = count();
    insertItem(index, item);
    item->setData(kKindRole, int(kind));
    item->setData(kIdRole, record->getId());
    // The full name is kept here while the field shows its last part: "parts/gear.stl" is
    // displayed as "gear.stl".
    item->setData(kNameRole, record->getName());
    item->setData(kColorRole, record->getColor());
    item->setData(kActiveRole, record->getActiveState());
    item->setData(kShownRole, record->getShowState());
    item->setData(kRecordRole, QVariant::fromValue(record));

    auto *container = new QWidget;
    container->setFixedHeight(24);
    container->setAttribute(Qt::WA_Hover);
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(4, 0, 4, 0);
    auto *icon = new QLabel(container);
    icon->setObjectName(QStringLiteral("iconLayersLabel"));
    icon->setFixedSize(16, 16);
    // Only the file part of an imported model's path.
    auto *name = new SimpleRenameEdit(QFileInfo(record->getName()).fileName(), container);
    name->setObjectName(QStringLiteral("nameLineEdt"));
    name->setFixedWidth(175);
    name->setStyleSheet(QLatin1String(record->getActiveState() ? kActiveName : kInactiveName));
    auto *box = new QCheckBox(container);
    box->setObjectName(QStringLiteral("checkBox_ObjectOpen"));
    box->setMinimumSize(20, 20);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Set before toggled is connected, so creating a row does not report a change of visibility.
    box->setChecked(record->getShowState());
    auto *swatch = new QPushButton(container);
    swatch->setFixedSize(14, 14);
    swatch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    swatch->setStyleSheet(swatchStyle(record->getColor()));
    layout->addWidget(icon);
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addWidget(box);
    layout->addWidget(swatch);
    // The edited row itself is renamed, whatever row is current.
    connect(name, &SimpleRenameEdit::editingFinished, this,
            [this, item](const QString &oldName, const QString &newName) {
                renameRow(item, oldName, newName);
            });
    connect(box, &QCheckBox::toggled, this, &CustomListWidget::onCheckedChanged);
    connect(swatch, &QPushButton::clicked, this, &CustomListWidget::onColorButtonClicked);
    item->setSizeHint(container->sizeHint().expandedTo(QSize(0, 24)));
    setItemWidget(item, container);
    // Has to follow setItemWidget, since the look is applied through the row's widget.
    applyRowLook(item, record->getShowState());
    return item;
}

// Shows visibility through the icon and the name's colour. The name of an active row is left
// alone, so it keeps its green even when hidden; other names are black when shown and grey when
// hidden. An item without a widget is skipped.
void CustomListWidget::applyRowLook(QListWidgetItem *item, bool shown)
{
    QWidget *row = itemWidget(item);
    if (!row)
        return;
    auto *icon = row->findChild<QLabel *>(QStringLiteral("iconLayersLabel"));
    if (shown) {
        icon->setPixmap(QIcon(QStringLiteral(":/images/ObjectImage/LayersIcon_hover.svg")).pixmap(16, 16));
    } else {
        icon->setPixmap(QIcon(QStringLiteral(":/images/ObjectImage/LayersIcon_normal.svg")).pixmap(16, 16));
        icon->setStyleSheet(QStringLiteral("background-color: transparent;"));
    }
    if (!item->data(kActiveRole).toBool()) {
        auto *name = row->findChild<SimpleRenameEdit *>(QStringLiteral("nameLineEdt"));
        name->setStyleSheet(shown ? QStringLiteral("color: #000000; ") : QStringLiteral("color: #8C949C;"));
    }
}

// The list is as high as its rows need, up to m_maxHeight; beyond that it scrolls. An empty list
// gets height 0. Listeners and the parent's layout are told after the new height is set.
void CustomListWidget::fitHeight()
{
    const int h = count() * m_rowPitch;
    if (h > m_maxHeight) {
        setFixedHeight(m_maxHeight);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        setFixedHeight(h);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    emit sizeChanged();
    if (parentWidget())
        parentWidget()->updateGeometry();
}

// Choose mode turns dragging off and, through prepareMenuFor, leaves just Select, Deselect, Show
// and Hide enabled in the menus.
void CustomListWidget::setChooseMode(bool on)
{
    m_chooseMode = on;
    setDragEnabled(!on);
    setAcceptDrops(!on);
}

// Goes through all rows, so the previously active one loses its mark in the same pass. An id that
// no row has leaves none active.
void CustomListWidget::setActiveLayer(int graphicsId)
{
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *row = item(i);
        const bool active = row->data(kIdRole).toInt() == graphicsId;
        row->setData(kActiveRole, active);
        if (QWidget *widget = itemWidget(row))
            widget->findChild<SimpleRenameEdit *>(QStringLiteral("nameLineEdt"))
                ->setStyleSheet(QLatin1String(active ? kActiveName : kInactiveName));
    }
}

// Message numbers below 200 go out on the layer signal, the others on the model signal. A new
// message type must therefore be numbered on the right side of 200.
void CustomListWidget::send(MenuMessageType type, QListWidgetItem *item)
{
    if (int(type) < 200)
        emit sigSendLayersMenuSeletMessage(type, item, QString());
    else
        emit sigSend3DMenuSeletMessage(type, item, QString());
}

// Sends a single message however many rows are selected, and nothing when none is.
void CustomListWidget::sendForFirstSelected(MenuMessageType type)
{
    const QList<QListWidgetItem *> selected = selectedItems();
    if (!selected.isEmpty())
        send(type, selected.first());
}

// Each selected row sends its own menu message. When its box changes too, setChecked runs
// onCheckedChanged, so itemChecked is emitted as well. The shown role is written last: a listener
// reading it during either signal still sees the old state.
void CustomListWidget::showOrHideSelected(bool shown, MenuMessageType type)
{
    for (QListWidgetItem *row : selectedItems()) {
        send(type, row);
        applyRowLook(row, shown);
        if (QWidget *widget = itemWidget(row)) {
            auto *box = widget->findChild<QCheckBox *>(QStringLiteral("checkBox_ObjectOpen"));
            if (box->isChecked() != shown)
                box->setChecked(shown);
        }
        row->setData(kShownRole, shown);
    }
}

// Settles selection, current row and enabled entries before a menu opens. A click on an unselected
// row makes it the whole selection; a click inside a selection of several keeps them all. Returns
// null for no row.
QMenu *CustomListWidget::prepareMenuFor(QListWidgetItem *row)
{
    if (!row)
        return nullptr;
    if (!row->isSelected()) {
        clearSelection();
        row->setSelected(true);
    }
    // NoUpdate makes the clicked row current without disturbing the selection. Activate, Insert,
    // Rename and the contour entry work on the current row.
    setCurrentItem(row, QItemSelectionModel::NoUpdate);
    QMenu *menu = row->data(kKindRole).toInt() == LayerItem ? m_layerMenu : m_modelMenu;
    const int selected = selectedItems().size();
    for (QAction *action : menu->actions()) {
        const QString name = action->objectName();
        bool enabled = true;
        // Choose mode takes precedence over the count of selected rows. Outside it, several
        // selected layers leave Active, Rename and Insert disabled, and several models leave
        // Rename and Trace 3D Contour disabled. The tests use object names, which stay the same in
        // all languages.
        if (m_chooseMode)
            enabled = name == QLatin1String("Select") || name == QLatin1String("Deselect") ||
                      name == QLatin1String("Show") || name == QLatin1String("Hide");
        else if (selected > 1)
            enabled = name == QLatin1String("Show") || name == QLatin1String("Hide") ||
                      name == QLatin1String("Delete") || name == QLatin1String("Select") ||
                      name == QLatin1String("Deselect") || name == QLatin1String("Clone Model");
        action->setEnabled(enabled);
    }
    return menu;
}

void CustomListWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // A click on empty space hits no item, so no menu opens.
    if (QMenu *menu = prepareMenuFor(itemAt(event->pos())))
        menu->exec(event->globalPos());
}

void CustomListWidget::onItemDoubleClicked(QListWidgetItem *row)
{
    if (!row)
        return;
    sendForFirstSelected(row->data(kKindRole).toInt() == LayerItem ? LayerSelect : ModelSelect);
}

// Compares the child's direct parent with each row's widget. It works for the box and the swatch
// because they sit directly in the container; a control nested deeper would not be found.
QListWidgetItem *CustomListWidget::rowOfWidget(const QWidget *child) const
{
    const QWidget *container = child ? child->parentWidget() : nullptr;
    for (int i = 0; i < count(); ++i) {
        if (itemWidget(item(i)) == container)
            return item(i);
    }
    return nullptr;
}

void CustomListWidget::onCheckedChanged(bool checked)
{
    // sender() is the box that was toggled, so this slot must be reached through the signal and
    // not by a plain call.
    QListWidgetItem *row = rowOfWidget(qobject_cast<QWidget *>(sender()));
    if (!row)
        return;
    applyRowLook(row, checked);
    emit itemChecked(row, checked, ItemType(row->data(kKindRole).toInt()));
}

void CustomListWidget::onColorButtonClicked()
{
    auto *swatch = qobject_cast<QPushButton *>(sender());
    QListWidgetItem *row = rowOfWidget(swatch);
    if (!row)
        return;
    const QColor color =
        EditModals::pickColor(this, row->data(kColorRole).value<QColor>(), tr("Select Color"));
    // An invalid colour means none was chosen, and the row stays as it was.
    if (!color.isValid())
        return;
    swatch->setStyleSheet(swatchStyle(color));
    row->setData(kColorRole, color);
    emit itemColorChanged(row, color);
}

// Accepts a name no row has stored yet. With rows "A" and "B", renaming "B" to "A" puts "B" back
// in the field and sends nothing. An unchanged name also ends here without a message.
void CustomListWidget::renameRow(QListWidgetItem *row, const QString &oldName, const QString &newName)
{
    if (newName == oldName)
        return;
    auto *edit = itemWidget(row)->findChild<SimpleRenameEdit *>(QStringLiteral("nameLineEdt"));
    for (int i = 0; i < count(); ++i) {
        if (item(i)->data(kNameRole).toString() == newName) {
            edit->setText(oldName);
            return;
        }
    }
    // Stored before the message goes out, because the message carries the row and not the new
    // name; the receiver can read it from this role.
    row->setData(kNameRole, edit->text());
    send(row->data(kKindRole).toInt() == LayerItem ? LayerRename : ModelRename, row);
}

// takeItem gives the item to the caller, hence the delete. Pointers to the row are invalid
// afterwards. The this-> is needed because the parameter hides the row() method.
void CustomListWidget::removeRow(QListWidgetItem *row)
{
    removeItemWidget(row);
    delete takeItem(this->row(row));
}

// Layers have an extra rule: the deletion is refused if an active one is selected or if the
// selection covers the whole list, so three selected rows out of three are refused even when none
// is active. Models need just the confirmation.
void CustomListWidget::deleteSelected(bool layers)
{
    const QList<QListWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    if (layers) {
        const bool anyActive = std::any_of(selected.begin(), selected.end(), [](QListWidgetItem *r) {
            return r->data(kActiveRole).toBool();
        });
        if (anyActive || selected.size() == count()) {
            EditModals::inform(this, tr(kTips), tr(kCannotDeleteActive));
            return;
        }
    }
    if (!EditModals::confirm(this, tr(kTips), tr(layers ? kLayerRemove : kModelRemove)))
        return;
    for (QListWidgetItem *row : selected) {
        // The message goes first, while the item it points to still exists. The loop runs over a
        // copy of the selection, so removing rows does not upset it.
        send(layers ? LayerDelete : ModelDelete, row);
        removeRow(row);
    }
    fitHeight();
    emit itemsRemoved();
}

// Clears the list without asking and without delete messages or itemsRemoved. Going from the last
// row down keeps the remaining indexes valid.
void CustomListWidget::removeAllItems()
{
    for (int i = count() - 1; i >= 0; --i) {
        setCurrentRow(i);
        removeRow(item(i));
        fitHeight();
    }
}

void CustomListWidget::sltChooseLayer2DItem() { sendForFirstSelected(LayerSelect); }
void CustomListWidget::sltDeselectLayer2DItem() { sendForFirstSelected(LayerDeselect); }
// Uses the current row, which prepareMenuFor has set to the one clicked, and not the first
// selected.
void CustomListWidget::sltActivate2DItem() { send(LayerActivate, currentItem()); }
void CustomListWidget::sltShow2DItem() { showOrHideSelected(true, LayerShow); }
void CustomListWidget::sltHide2DItem() { showOrHideSelected(false, LayerHide); }
void CustomListWidget::sltDelete2DItem() { deleteSelected(true); }
void CustomListWidget::sltInsertNewLayer2DItem() { send(LayerInsert, currentItem()); }
void CustomListWidget::sltChoose3DItem() { sendForFirstSelected(ModelSelect); }
void CustomListWidget::sltDeselect3DItem() { sendForFirstSelected(ModelDeselect); }
void CustomListWidget::sltShow3DItem() { showOrHideSelected(true, ModelShow); }
void CustomListWidget::sltHide3DItem() { showOrHideSelected(false, ModelHide); }
void CustomListWidget::sltDelete3DItem() { deleteSelected(false); }
void CustomListWidget::sltTrackOutline3DItem() { send(ModelTraceContour, currentItem()); }

void CustomListWidget::slClonModel3DItem()
{
    for (QListWidgetItem *row : selectedItems())
        send(ModelClone, row);
}

// Opens the field for editing and returns; the result comes back through editingFinished to
// renameRow.
void CustomListWidget::sltRename2DItem()
{
    if (QListWidgetItem *row = currentItem())
        itemWidget(row)->findChild<SimpleRenameEdit *>(QStringLiteral("nameLineEdt"))->startEditing();
}

void CustomListWidget::sltRename3DItem()
{
    sltRename2DItem();
}

// Names the formats the view accepts when something is dragged over it; the kind format is added
// for the list's own rows.
QStringList CustomListWidget::mimeTypes() const
{
    return {QStringLiteral("text/plain"), QLatin1String(kKindMime)};
}

Qt::DropActions CustomListWidget::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

// Drags the current row alone, even if several are selected. The drag object takes over the mime
// data. The result of exec is not used, because dropEvent has already moved the row by the time it
// returns.
void CustomListWidget::startDrag(Qt::DropActions supportedActions)
{
    QListWidgetItem *row = currentItem();
    if (m_chooseMode || !row)
        return;
    auto *mime = new QMimeData;
    mime->setText(row->text());
    mime->setData(QLatin1String(kKindMime), QByteArray::number(row->data(kKindRole).toInt()));
    mime->setData(QLatin1String(kRowMime), QByteArray::number(currentRow()));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(supportedActions);
}

// The target counts positions after the source row has been taken out. From A, B, C, moving 0 to 2
// gives B, C, A, and moving 2 to 0 gives C, A, B. A target past the end, as from a drop on empty
// space, appends. Returns false when nothing is to be moved.
bool CustomListWidget::moveRow(int source, int target)
{
    if (source < 0 || source >= count() || target == source)
        return false;
    QListWidgetItem *moved = item(source);
    // Record and kind are read before removeRow deletes the item. The row is then built anew,
    // taking its state from the record.
    auto *record = moved->data(kRecordRole).value<Graphics *>();
    const auto kind = ItemType(moved->data(kKindRole).toInt());
    removeRow(moved);
    QListWidgetItem *row = createRow(record, target, kind);
    clearSelection();
    row->setSelected(true);
    setCurrentItem(row);
    // Listeners get the layer records from top to bottom; model rows are left out.
    QList<Graphics *> order;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->data(kKindRole).toInt() == LayerItem)
            order << item(i)->data(kRecordRole).value<Graphics *>();
    }
    emit sig2DGraphicsListUpdated(order);
    return true;
}

// Choose mode refuses drops. Data without both row formats goes to the base class; the rest must
// pass the checks below before a row moves.
void CustomListWidget::dropEvent(QDropEvent *event)
{
    if (m_chooseMode) {
        event->ignore();
        return;
    }
    const QMimeData *mime = event->mimeData();
    if (!mime->hasFormat(QLatin1String(kKindMime)) || !mime->hasFormat(QLatin1String(kRowMime))) {
        QListWidget::dropEvent(event);
        return;
    }
    // Rows travel only inside this list: another list's or process's data never picks a row.
    auto *source = qobject_cast<CustomListWidget *>(event->source());
    bool ok = false;
    const int from = mime->data(QLatin1String(kRowMime)).toInt(&ok);
    // The index and the kind come from the drag's data, so they are compared with the list as it
    // is now: a row must exist there and be of the same kind.
    if (source != this || !ok || from < 0 || from >= count() ||
        mime->data(QLatin1String(kKindMime)).toInt() != item(from)->data(kKindRole).toInt()) {
        event->ignore();
        return;
    }
    QListWidgetItem *under = itemAt(event->pos());
    // Dropping on a row gives the moved one that row's index; dropping below the last row gives
    // count(), which moveRow turns into an append.
    const int to = under ? row(under) : count();
    if (!moveRow(from, to)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
