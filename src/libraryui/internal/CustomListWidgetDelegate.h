#pragma once

#include <QStyledItemDelegate>

// Paints the tool editor's material list: category rows with an open/closed
// arrow, material rows with a mark telling whether the tool has cutting data
// for that material.
class CustomListWidgetDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
