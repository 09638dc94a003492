#pragma once

#include "InterfaceElement.h"

#include <QString>
#include <QVariant>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// Base of the diagnosis page's cards, each built from one element of the machine's interface
// description. The frame is a header row (icon, title, info icon, then the card's controls at
// the right end) over a content area. Cards that act on the machine emit sendCommand with a
// console command for the page to send. Machine texts are shown as plain text. GUI thread
// only.
class AbstractJsonWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractJsonWidget(const InterfaceElement &source, QWidget *parent = nullptr);
    ~AbstractJsonWidget() override;

    // Shows the state the machine reported.
    virtual void updateFromStatus(const JsonStatusMap &status) = 0;
    // The card's value; invalid for cards without one.
    virtual QVariant currentValue() const;
    // Columns of the page's two-column grid the card takes.
    virtual int columnSpan() const;

    // Appends a control to the header's right end, vertically centred. Null is ignored.
    void addHeaderWidget(QWidget *widget);
    // Whether the element's disabled field, as read from `status`, disables the card.
    bool isDisabledByStatus(const JsonStatusMap &status) const;

signals:
    void sendCommand(const QString &cmd);
    void switchClicked(bool checked);

protected:
    // One-line card of fixed height with the header centred vertically.
    void setupSingleRowCard();
    // Reads the element's value field from the report.
    QVariant readValue(const JsonStatusMap &status) const;

    QVBoxLayout *contentLayout = nullptr;
    InterfaceElement element;
    QLabel *iconLabel = nullptr;
    QHBoxLayout *headerLayout = nullptr;
};
