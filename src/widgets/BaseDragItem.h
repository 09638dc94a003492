#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class QEvent;
class QListWidget;
class QListWidgetItem;
class QMouseEvent;
class QPaintEvent;

/// Base of a list row widget that starts the drag of its row itself, from a handle strip along
/// its top edge (dragAreaRect()). The handle is highlighted while the cursor entered over it.
/// GUI thread only.
class BaseDragItem : public QWidget
{
    Q_OBJECT

public:
    explicit BaseDragItem(QWidget *parent = nullptr);
    ~BaseDragItem() override;

    /// The handle: the full width, 20 pixels from the top. Every handler asks this function.
    virtual QRect dragAreaRect() const;

    /// The row holding this widget; not owned.
    void setListItem(QListWidgetItem *item);
    QListWidgetItem *listItem() const;
    void setDragEnabled(bool bEnabled);
    bool isDragEnabled() const;

    /// The list of the row: the list item's own list, else the nearest list among the
    /// ancestors; none without a list item.
    QListWidget *ownerList() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool bDragEnabled = true;
    bool bPressed = false;
    QPoint ptPressGlobal;
    bool bHandleHovered = false;
    QListWidgetItem *pListItem = nullptr;
};
