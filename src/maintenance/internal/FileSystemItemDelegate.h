#pragma once

#include <QIcon>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

// Paints the file table's cells (check box, type icon, name, date, size) and, in the name
// cell of the one checked and selected row, the select or preview, download, rename and
// delete buttons, whose clicks it turns into signals. Edits names in place. GUI thread.
class FileSystemItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum Button { NoButton = -1, SelectButton = 0, DownloadButton = 1, RenameButton = 2, DeleteButton = 3 };
    static constexpr int kEditorHeight = 30;
    static constexpr int kEditorMaxLength = 48;
    static constexpr int kRowHeight = 50;

    explicit FileSystemItemDelegate(QObject *parent = nullptr);
    ~FileSystemItemDelegate() override;

    // Rows selected in the view; the page writes it after every selection change.
    int selectedCount = 0;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    void setHoverRow(const QModelIndex &index);
    void setHoverCheckIndex(const QModelIndex &index);
    int hoverRow() const { return m_hoverRow; }
    bool isCheckBoxHit(const QPoint &point, const QModelIndex &index,
                       const QStyleOptionViewItem &option) const;

    // Cell geometry of a cell rectangle.
    static QRect checkBoxRect(const QRect &cell);
    static QRect iconRect(const QRect &cell);
    static QRect nameRect(const QRect &cell, bool buttonsShown);
    static QRect buttonRect(const QRect &cell, int button);
    // Where the rename editor goes for that text (fontMetrics of the editor's font).
    static QRect editorRect(const QRect &cell, const QString &text, const QFontMetrics &metrics);

signals:
    void selectButtonClicked(QModelIndex index);
    void downloadButtonClicked(QModelIndex index);
    void renameButtonClicked(QModelIndex index);
    void deleteButtonClicked(QModelIndex index);
    void previewButtonClicked(QModelIndex index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    int buttonAt(const QPoint &point, const QRect &cell, bool directory) const;
    void drawIcon(QPainter *painter, const QIcon &icon, const QRect &rect) const;

    QPersistentModelIndex pressedIndex;
    bool pressed = false;
    bool pressedOnChecked = false;
    int pressedButton = NoButton;
    int m_hoverRow = -1;
    QModelIndex hoverCheckIndex;
    mutable QPersistentModelIndex editingIndex;

    QIcon iconSelect;
    QIcon iconPreview;
    QIcon iconDownload;
    QIcon iconRename;
    QIcon iconDelete;
    QIcon iconChecked;
    QIcon iconUnchecked;
    QIcon iconUncheckedHover;
    QIcon iconDisabled;
    QIcon iconFolder;
    QIcon iconFile;
    QIcon iconVideo;
    QIcon iconImage;
};
