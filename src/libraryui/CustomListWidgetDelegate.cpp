/*
 * Draws the rows of an ExpandableListWidget and fixes their height. The level role picks the
 * layout: level 0 gets its text and an open or closed arrow at the right edge, level 1 gets an
 * indented text behind its enabled mark. All state is read from the index and the style option at
 * paint time, so a changed role shows once the view repaints the row.
 */
#include "internal/CustomListWidgetDelegate.h"

#include <widgets/ExpandableListWidget.h>

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

void CustomListWidgetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    QPainterPath background;
    background.addRoundedRect(QRectF(rect.adjusted(1, 1, -1, -1)), 3, 3);
    painter->setPen(Qt::NoPen);
    painter->fillPath(background, option.palette.color(selected  ? QPalette::Highlight
                                                       : hovered ? QPalette::AlternateBase
                                                                 : QPalette::Base));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The name role wins; the display text serves only when the name is empty.
    QString text = index.data(ExpandableListWidget::NameRole).toString();
    if (text.isEmpty())
        text = index.data(Qt::DisplayRole).toString();
    const QVariant level = index.data(ExpandableListWidget::LevelRole);
    // toInt() gives 0 for an invalid variant, so without the validity test a row that has no level
    // would be painted as a category.
    if (level.isValid() && level.toInt() == 0) {
        painter->drawText(rect.adjusted(10, 0, -30, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        const bool expanded = index.data(ExpandableListWidget::ExpandedRole).toBool();
        const QIcon arrow(expanded ? QStringLiteral(":/images/dropUp.svg")
                                   : QStringLiteral(":/images/dropDown.svg"));
        // In a row 36 high with its top at 0 the arrow starts at 36 / 2 - 6 = 12, which centres
        // its 12 pixels.
        arrow.paint(painter, QRect(rect.right() - 20, int(rect.top() + rect.height() / 2.0 - 6),
                                   12, 12));
    } else if (level.isValid() && level.toInt() == 1) {
        painter->drawText(rect.adjusted(48, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        // The enabled mark shares its role with the official flag, unused in this list.
        const bool marked = index.data(ExpandableListWidget::OfficialRole).toBool();
        const QIcon mark(marked ? QStringLiteral(":/images/Enabled.svg")
                                : QStringLiteral(":/images/noEnabled.svg"));
        mark.paint(painter, QRect(rect.left() + 30, int(rect.top() + rect.height() / 2.0 - 8),
                                  16, 16));
    }
    painter->restore();
}

QSize CustomListWidgetDelegate::sizeHint(const QStyleOptionViewItem &option,
                                         const QModelIndex &) const
{
    return QSize(option.rect.width(), 36);
}
