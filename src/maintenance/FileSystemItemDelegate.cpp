/*
 * Draws the cells of a file table, reacts to the buttons in its first column and supplies the
 * editor for renaming in place. Each cell's data is a FileItem read from Qt::UserRole. The static
 * rectangle functions serve both painting and hit testing, so what is drawn and what responds stay
 * in the same place. editorEvent remembers a press until its release, and editingIndex tells paint
 * which name to leave out while the editor is open. selectedCount is only read here, and the
 * buttons work only while it is 1.
 */
#include "internal/FileSystemItemDelegate.h"
#include "FileItem.h"
#include "internal/FileTableFormat.h"
#include "internal/MaintenanceResources.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Both values are kept as properties on the editor itself, so they belong to one edit and
// disappear with it.
constexpr char kItemRectProperty[] = "fs_item_rect";
constexpr char kInitializedProperty[] = "fs_editor_initialized";

// If the role holds no FileItem, the result is a default one: an empty name and the type
// Directory.
FileItem itemOf(const QModelIndex &index)
{
    return index.data(Qt::UserRole).value<FileItem>();
}

bool isPictureOrVideo(int type)
{
    return type == Video || type == Image;
}

} // namespace

FileSystemItemDelegate::FileSystemItemDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    // Comes first because all the icons below are named by ":/" resource paths.
    registerMaintenanceResources();
    const auto icon = [](const char *path) { return QIcon(QString::fromLatin1(path)); };
    iconSelect = icon(":/images/ControlImage/Control_confirm.svg");
    iconPreview = icon(":/images/ControlImage/Control_Preview.svg");
    iconDownload = icon(":/images/ControlImage/FileStrorage_Download.svg");
    iconRename = icon(":/images/ControlImage/FileStrorage_Rename.svg");
    iconDelete = icon(":/images/ControlImage/FileStrorage_Delete.svg");
    iconChecked = icon(":/images/chkChecked.svg");
    iconUnchecked = icon(":/images/chkUnChecked.svg");
    iconUncheckedHover = icon(":/images/chkUnCheckedHover.svg");
    iconDisabled = icon(":/images/chkDisabled.svg");
    iconFolder = icon(":/images/ControlImage/folderIcon.svg");
    iconFile = icon(":/images/ControlImage/fileIcon.svg");
    iconVideo = icon(":/images/ControlImage/videoIcon.svg");
    iconImage = icon(":/images/ControlImage/imageIcon.svg");
}

FileSystemItemDelegate::~FileSystemItemDelegate() = default;

// Centres a 20 pixel box vertically, 4 pixels from the left. In a cell 40 pixels high it starts 10
// pixels below the top.
QRect FileSystemItemDelegate::checkBoxRect(const QRect &cell)
{
    return QRect(cell.left() + 4, cell.top() + (cell.height() - 20) / 2, 20, 20);
}

QRect FileSystemItemDelegate::iconRect(const QRect &cell)
{
    return QRect(cell.left() + 32, cell.top() + (cell.height() - 32) / 2, 32, 32);
}

// Starts 8 pixels after the 32 pixel icon. In a cell 500 pixels wide starting at 0, the name gets
// 420 pixels without buttons and 227 with them, which brings it up to the first button at 298.
QRect FileSystemItemDelegate::nameRect(const QRect &cell, bool buttonsShown)
{
    return QRect(cell.left() + 72, cell.top(), cell.width() - (buttonsShown ? 273 : 80),
                 cell.height());
}

// The button's value indexes the table, so the four values must run from 0 to 3 in the table's
// order. The offsets are 49 apart, leaving 25 pixels between buttons 24 wide. Any other value
// gives a null rectangle, which contains no point.
QRect FileSystemItemDelegate::buttonRect(const QRect &cell, int button)
{
    static const int fromRight[4] = {201, 152, 103, 54};
    if (button < SelectButton || button > DeleteButton)
        return {};
    return QRect(cell.right() - fromRight[button], cell.top() + (cell.height() - 24) / 2, 24, 24);
}

// Makes the editor 50 pixels wider than its text, up to the space available. In a cell 500 pixels
// wide starting at 0 that space is 298 - 10 - 72 = 216, so a text of 100 pixels gives 150 and one
// of 300 gives 216. In a very narrow cell the width becomes 0, never negative.
QRect FileSystemItemDelegate::editorRect(const QRect &cell, const QString &text,
                                         const QFontMetrics &metrics)
{
    // Up to 10 pixels before the select button.
    const int available = std::max(0, (cell.right() - 201) - 10 - (cell.left() + 72));
    const int width = std::max(0, std::min(metrics.horizontalAdvance(text) + 50, available));
    return QRect(cell.left() + 72, cell.top() + (cell.height() - kEditorHeight) / 2, width,
                 kEditorHeight);
}

void FileSystemItemDelegate::drawIcon(QPainter *painter, const QIcon &icon, const QRect &rect) const
{
    // The pixmap is requested in device pixels and then marked with the ratio, which keeps it
    // sharp on dense screens: a 20 pixel icon at ratio 2 is rendered at 40.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap pixmap = icon.pixmap(rect.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, pixmap);
}

void FileSystemItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // Paired with the restore at the end, so the pen and render hints do not leak into the next
    // cell; no path returns in between.
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                            | QPainter::TextAntialiasing);
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    const FileItem item = itemOf(index);
    const QRect cell = opt.rect;
    // A checked row's colour wins over the hover colour, and only rows with neither get the
    // style's own background.
    if (item.checked)
        painter->fillRect(cell, QColor(246, 246, 246));
    else if (index.row() == m_hoverRow)
        painter->fillRect(cell, QColor(249, 249, 249));
    else
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    painter->setPen(opt.palette.color(QPalette::Text));
    if (index.column() == 1) {
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                          item.modified.toString(QLatin1String(kFileTableDateFormat)));
    } else if (index.column() != 0) {
        painter->drawText(cell, Qt::AlignCenter, item.sizeText);
    } else {
        // The buttons act on a single entry, so they disappear as soon as more than one is
        // selected.
        const bool buttons = item.checked && selectedCount == 1;
        // An unchecked row shows its box only under the mouse.
        if (item.checked || index.row() == m_hoverRow) {
            const bool enabled = !opt.widget || opt.widget->isEnabled();
            const bool hoverBox = hoverCheckIndex.row() == index.row()
                                  && hoverCheckIndex.column() == index.column();
            // The order matters: a disabled view shows the disabled box even for a checked row,
            // and the hover picture is used only for an unchecked one.
            const QIcon &box = !enabled       ? iconDisabled
                               : item.checked ? iconChecked
                               : hoverBox     ? iconUncheckedHover
                                              : iconUnchecked;
            drawIcon(painter, box, checkBoxRect(cell));
        }
        const QIcon &kind = item.type == Directory ? iconFolder
                            : item.type == Video   ? iconVideo
                            : item.type == Image   ? iconImage
                                                   : iconFile;
        drawIcon(painter, kind, iconRect(cell));
        // The name is left out while its editor is open, because the editor covers only as much of
        // the cell as its own text needs.
        if (QModelIndex(editingIndex) != index) {
            const QRect name = nameRect(cell, buttons);
            const QString shown =
                painter->fontMetrics().elidedText(item.name, Qt::ElideRight, name.width() - 8);
            painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter, shown);
        }
        if (buttons) {
            // A folder has no select or download button. Their places stay empty, and buttonAt
            // skips the same two.
            if (item.type != Directory) {
                // The icon is drawn 2 pixels inside on each side, so a 20 pixel picture has a 24
                // pixel area to click.
                drawIcon(painter, isPictureOrVideo(item.type) ? iconPreview : iconSelect,
                         buttonRect(cell, SelectButton).adjusted(2, 2, -2, -2));
                drawIcon(painter, iconDownload, buttonRect(cell, DownloadButton).adjusted(2, 2, -2, -2));
            }
            drawIcon(painter, iconRename, buttonRect(cell, RenameButton).adjusted(2, 2, -2, -2));
            drawIcon(painter, iconDelete, buttonRect(cell, DeleteButton).adjusted(2, 2, -2, -2));
        }
    }
    painter->restore();
}

QSize FileSystemItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    // The width comes from the base class; only the height is fixed.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kRowHeight);
    return size;
}

// Tests position only. Whether the buttons are showing at all is for editorEvent to check.
int FileSystemItemDelegate::buttonAt(const QPoint &point, const QRect &cell, bool directory) const
{
    const int order[4] = {SelectButton, DownloadButton, RenameButton, DeleteButton};
    for (const int button : order) {
        if (directory && (button == SelectButton || button == DownloadButton))
            continue;
        if (buttonRect(cell, button).contains(point))
            return button;
    }
    return NoButton;
}

// A button fires on release, and only if the press was on the same button of the same cell, the
// row was already checked at the press, and it is the only one selected. Other events and columns
// go to the base class.
bool FileSystemItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                         const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if ((!press && !release) || index.column() != 0)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QPoint point = static_cast<QMouseEvent *>(event)->pos();
    const FileItem item = itemOf(index);
    if (press) {
        const int button = buttonAt(point, option.rect, item.type == Directory);
        pressedIndex = index;
        pressed = button != NoButton;
        pressedButton = button;
        if (!pressed)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // Remembered from the press because the view may select the row before the release
        // arrives. The click that selects a row therefore does not also trigger a button that was
        // not yet drawn.
        pressedOnChecked = item.checked;
        // An unchecked row goes on to the view, which selects it.
        return item.checked ? true : QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    // Covers a release in another cell, one whose press missed the buttons, and one whose row has
    // since been removed, which makes the persistent index invalid.
    if (!pressedIndex.isValid() || QModelIndex(pressedIndex) != index || !pressed)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (pressedOnChecked && selectedCount == 1
        && buttonRect(option.rect, pressedButton).contains(point)) {
        const bool file = item.type != Directory;
        switch (pressedButton) {
        case SelectButton:
            if (file) {
                // The same choice as in paint: pictures and videos open a preview, other files are
                // selected.
                if (isPictureOrVideo(item.type))
                    emit previewButtonClicked(index);
                else
                    emit selectButtonClicked(index);
            }
            break;
        case DownloadButton:
            if (file)
                emit downloadButtonClicked(index);
            break;
        case RenameButton:
            emit renameButtonClicked(index);
            break;
        case DeleteButton:
            emit deleteButtonClicked(index);
            break;
        default:
            break;
        }
        pressedIndex = QPersistentModelIndex();
        // Enough to make a stray release do nothing. The remaining press fields are set again by
        // the next press on a button.
        pressed = false;
        return true;
    }
    // The release was outside the pressed button or the row did not qualify, so the click is
    // cancelled.
    pressedIndex = QPersistentModelIndex();
    pressed = false;
    pressedOnChecked = false;
    pressedButton = NoButton;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void FileSystemItemDelegate::setHoverRow(const QModelIndex &index)
{
    const int row = index.isValid() ? index.row() : -1;
    // Mouse movement within one row ends here and causes no repaint.
    if (row == m_hoverRow)
        return;
    const int old = m_hoverRow;
    m_hoverRow = row;
    const QAbstractItemModel *model = index.model();
    if (!model)
        return;
    // The hover background is painted cell by cell, so every column of a row has to be refreshed.
    const int last = model->columnCount() - 1;
    // The cast is only for emitting the signal; the model's data is not changed.
    auto *writable = const_cast<QAbstractItemModel *>(model);
    // Only the two rows repaint.
    if (old >= 0)
        emit writable->dataChanged(model->index(old, 0), model->index(old, last));
    if (row >= 0)
        emit writable->dataChanged(model->index(row, 0), model->index(row, last));
}

void FileSystemItemDelegate::setHoverCheckIndex(const QModelIndex &index)
{
    // Copied before the member is overwritten, because the old cell must be repainted too.
    const QModelIndex old = hoverCheckIndex;
    hoverCheckIndex = index;
    if (old.row() == index.row() && old.column() == index.column())
        return;
    const QAbstractItemModel *model = index.model();
    if (!model)
        return;
    auto *writable = const_cast<QAbstractItemModel *>(model);
    if (old.isValid())
        emit writable->dataChanged(old, old);
    if (index.isValid())
        emit writable->dataChanged(index, index);
}

// Uses the same rectangle as paint. It only answers the question; editorEvent does not change the
// check state.
bool FileSystemItemDelegate::isCheckBoxHit(const QPoint &point, const QModelIndex &index,
                                           const QStyleOptionViewItem &option) const
{
    return index.column() == 0 && checkBoxRect(option.rect).contains(point);
}

QWidget *FileSystemItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    if (index.column() != 0)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // Set before the dataChanged below, so that the repaint already leaves the name out.
    editingIndex = index;
    auto *editor = new QLineEdit(parent);
    editor->setFixedHeight(kEditorHeight);
    editor->setMaxLength(kEditorMaxLength);
    // Stored before any text is set, because the handler below needs the cell to compute the
    // editor's width.
    editor->setProperty(kItemRectProperty, option.rect);
    // The editor grows and shrinks with its text.
    connect(editor, &QLineEdit::textChanged, editor, [editor](const QString &text) {
        const QRect cell = editor->property(kItemRectProperty).toRect();
        if (cell.isValid())
            editor->setGeometry(editorRect(cell, text, editor->fontMetrics()));
    });
    if (QAbstractItemModel *model = const_cast<QAbstractItemModel *>(index.model()))
        emit model->dataChanged(index, index);
    return editor;
}

void FileSystemItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || index.column() != 0) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // Later calls leave the user's typing alone.
    if (line->property(kInitializedProperty).toBool())
        return;
    // The view calls this method again when dataChanged is emitted for the cell alone, as
    // setHoverCheckIndex does. Without the flag, moving the mouse over the check box could undo a
    // half-typed name.
    line->setProperty(kInitializedProperty, true);
    // Also fires textChanged, which gives the editor its first width for this name.
    line->setText(itemOf(index).name);
    line->selectAll();
}

void FileSystemItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                          const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || index.column() != 0) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Only surrounding blanks are removed. An empty or unchanged name is passed on as well, so
    // accepting or refusing it is up to the model.
    model->setData(index, line->text().trimmed(), Qt::EditRole);
}

void FileSystemItemDelegate::updateEditorGeometry(QWidget *editor,
                                                  const QStyleOptionViewItem &option,
                                                  const QModelIndex &index) const
{
    if (index.column() != 0) {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    // Scrolling or resizing moves the cell, so the stored rectangle is renewed; otherwise the next
    // key typed would put the editor back at the old place.
    editor->setProperty(kItemRectProperty, option.rect);
    auto *line = qobject_cast<QLineEdit *>(editor);
    const QString text = line ? line->text() : itemOf(index).name;
    editor->setGeometry(editorRect(option.rect, text, editor->fontMetrics()));
}

void FileSystemItemDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // Cleared before the dataChanged below, so that the repaint draws the name again. The
    // comparison keeps the mark if another cell is already being edited.
    if (QModelIndex(editingIndex) == index)
        editingIndex = QPersistentModelIndex();
    QStyledItemDelegate::destroyEditor(editor, index);
    // The row may have been removed during the edit, in which case there is no cell left to
    // repaint.
    if (index.isValid() && index.model())
        emit const_cast<QAbstractItemModel *>(index.model())->dataChanged(index, index);
}
