/*
 * Paints and edits the cells of the tool tables and works out which row the mouse is over. Both
 * delegates keep a pointer to a row number owned elsewhere and read it at paint time, so a change
 * shows at the next repaint without telling the delegate. The tooltable functions compute such a
 * row number but neither store it nor ask for a repaint.
 */
#include "ToolTableDelegates.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {
void hoverStyle(QStyleOptionViewItem *option, const QModelIndex &index, const int *hoveredRow)
{
    // Runs after the base class has filled the option, so this alignment replaces the one the
    // model gives.
    option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // A null pointer means no hover. A stored -1 matches no row, since valid indexes start at 0.
    if (hoveredRow && index.row() == *hoveredRow)
        option->state |= QStyle::State_MouseOver;
}
} // namespace

HoverRowDelegate::HoverRowDelegate(const int *hoveredRow, QObject *parent)
    : QStyledItemDelegate(parent), m_hoveredRow(hoveredRow)
{
}

void HoverRowDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    hoverStyle(option, index, m_hoveredRow);
}

BorderDelegate::BorderDelegate(const int *hoveredRow, QObject *parent)
    : QStyledItemDelegate(parent), m_hoveredRow(hoveredRow)
{
}

void BorderDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    hoverStyle(option, index, m_hoveredRow);
}

void BorderDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != 0 || index.row() == *m_hoveredRow ||
        (option.state & QStyle::State_Selected))
        return;
    // Save and restore keep the wide white pen from leaking into whatever is drawn next with the
    // same painter.
    painter->save();
    painter->setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QRect r = option.rect;
    painter->drawLine(r.topLeft(), r.bottomLeft());
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}

QWidget *BorderDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The validator takes 0 to 999 without leading zeros: "42" passes, "042" does not. The line
    // edit owns it, so both are deleted together.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && index.column() == 0)
        line->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("([1-9]\\d{0,2})|0")), line));
    return editor;
}

void BorderDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (index.column() != 0 || !line)
        return QStyledItemDelegate::setModelData(editor, model, index);
    // An emptied editor stores "0". Text that is no number also gives 0 through toInt, and 1000
    // would be clamped to 999.
    QString text = line->text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("0");
    const int number = std::clamp(text.toInt(), 0, 999);
    model->setData(index, QString::number(number), Qt::EditRole);
}

namespace tooltable {

std::optional<int> hoveredRowFromEvent(const QAbstractItemView *view, const QEvent *event)
{
    QPoint at;
    switch (event->type()) {
    case QEvent::MouseMove: at = static_cast<const QMouseEvent *>(event)->pos(); break;
    case QEvent::HoverMove: at = static_cast<const QHoverEvent *>(event)->pos(); break;
    case QEvent::Leave:
    case QEvent::HoverLeave: return -1;
    default: return std::nullopt;
    }
    // indexAt expects viewport coordinates, so the event must be one delivered to the viewport.
    const QModelIndex index = view->indexAt(at);
    return index.isValid() ? index.row() : -1;
}

int rowUnderCursor(const QAbstractItemView *view)
{
    const QWidget *viewport = view->viewport();
    const QPoint at = viewport->mapFromGlobal(QCursor::pos());
    // Needed because a point beyond the viewport's edge can still map to a row that is scrolled
    // out of view.
    if (!viewport->rect().contains(at))
        return -1;
    const QModelIndex index = view->indexAt(at);
    return index.isValid() ? index.row() : -1;
}

} // namespace tooltable
