#pragma once

#include <QStyledItemDelegate>

#include <optional>

class QAbstractItemView;
class QEvent;

namespace tooltable {
// The row a viewport event puts the mouse over (-1 for none, also on leaving); nothing for
// events that do not move the hover.
std::optional<int> hoveredRowFromEvent(const QAbstractItemView *view, const QEvent *event);
// The row under the cursor when it is inside the view's viewport, else -1.
int rowUnderCursor(const QAbstractItemView *view);
} // namespace tooltable

// Draws the row under the mouse as hovered; the row number lives in the owning dialog.
class HoverRowDelegate : public QStyledItemDelegate
{
public:
    HoverRowDelegate(const int *hoveredRow, QObject *parent);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const int *m_hoveredRow;
};

// The export dialog's tool table: the hovered row drawn as hovered, a white frame around the
// number cell of other unselected rows, and a number editor bounded to 0..999.
class BorderDelegate : public QStyledItemDelegate
{
public:
    BorderDelegate(const int *hoveredRow, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const int *m_hoveredRow;
};
