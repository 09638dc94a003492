#pragma once

#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QGridLayout;

// Lays out item widgets row by row in a fixed number of columns and reports a size hint that
// fits them all. Listed widgets are children of the container; a removed widget belongs to the
// caller again. GUI thread only.
class CustomGridWidget : public QWidget
{
    Q_OBJECT

public:
    // A column count below 1 is taken as 1, so the rows can always be counted.
    explicit CustomGridWidget(QWidget *parent = nullptr, int columnCount = 4);
    ~CustomGridWidget() override;

    void addItemWidget(QWidget *widget);
    // A negative index or one past the end appends.
    void insertItemWidget(int index, QWidget *widget);
    void prependItemWidget(QWidget *widget);
    // The widget loses its parent even when it was not listed; the caller owns it afterwards.
    void removeItemWidget(QWidget *widget);
    // Deletes every listed widget.
    void clearItemWidgets();

    // Counts below 1 and the current count are ignored.
    void setColumnCount(int count);
    void setLayoutContentsMargins(int left, int top, int right, int bottom);
    void setHorizontalSpacing(int pixels);
    void setVerticalSpacing(int pixels);

    QSize sizeHint() const override;

private:
    void relayout();
    // The listed widgets still alive, in display order.
    QList<QWidget *> liveItems() const;

    QGridLayout *gridLayout = nullptr;
    // Guarded: a listed widget deleted by someone else must not leave a dangling entry.
    QList<QPointer<QWidget>> lstItemWidgets;
    int nColumnCount = 4;
};
