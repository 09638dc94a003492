#pragma once

#include <QListWidget>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QPaintEvent;

/// A list whose rows are whole widgets and are reordered by internal drag and drop. While a drag
/// hovers over it, it draws its own insertion line between rows, and it drags a picture of the
/// row's widget. A drop lands where the line shows. GUI thread only.
class BaseDragDropListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit BaseDragDropListWidget(QWidget *parent = nullptr);
    ~BaseDragDropListWidget() override;

    /// Appends a row holding `widget` (the list's viewport becomes its parent), sized to the
    /// widget's current size. Does nothing for a null widget.
    void addItemWidget(QWidget *widget);
    void setDragDropEnabled(bool bEnabled);

signals:
    /// For owners and derived classes to announce a finished reordering; never emitted here.
    void sigDropFinished();

public slots:
    void sltChangeItemHeight(QSize changSize);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void updateGeometries() override;
    void startDrag(Qt::DropActions supportedActions) override;
    QStringList mimeTypes() const override;
    bool dropMimeData(int index, const QMimeData *mimeData, Qt::DropAction action) override;
    Qt::DropActions supportedDropActions() const override;

private:
    // The row before which a drop at viewport height `y` lands (count() for the end).
    int insertionRow(int y) const;
    bool isOnRow(const QPoint &pos) const;
    void clearDropIndicator();

    // A horizontal line: left and width of its row, the line's y, height 0. Null: none.
    QRect rectDropIndicator;
};
