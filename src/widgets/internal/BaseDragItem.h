#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class QEvent;
class QFont;
class QListWidget;
class QListWidgetItem;
class QMouseEvent;
class QPaintEvent;
class QString;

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
    // Shows the handle's text as tool tip while the handle is too narrow to show it whole.
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The handle's text as painted: cut off with an ellipsis where the handle is too narrow.
    QString handleText() const;
    QFont handleFont() const;

    bool bDragEnabled = true;
    bool bPressed = false;
    QPoint ptPressGlobal;
    bool bHandleHovered = false;
    QListWidgetItem *pListItem = nullptr;
};
