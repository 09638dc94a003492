/*
 * A millimetre input that shortens its own text. The default value shows all its decimals until
 * the user types; any other value, or any typing, drops the trailing zeros. The refresh after
 * editing is queued so that it runs last and its text stays.
 */
#include "internal/PCBRegistrationPinDiameterSpinBox.h"

#include <project/PcbProjectState.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>

namespace {

QLineEdit *lineEditOf(const QWidget *box)
{
    const auto *inner = box->findChild<QDoubleSpinBox *>();
    return inner ? inner->findChild<QLineEdit *>() : nullptr;
}

} // namespace

PCBRegistrationPinDiameterSpinBox::PCBRegistrationPinDiameterSpinBox(QWidget *parent)
    : PCBMillimeterInput(parent)
{
    // textEdited fires for the user's typing but not for setText, so refreshText does not set the
    // flag itself.
    if (QLineEdit *edit = lineEditOf(this))
        connect(edit, &QLineEdit::textEdited, this, [this] { edited = true; });
    // After the box has taken the input in.
    connect(this, &UnitDoubleSpinBox::editingFinished, this,
            &PCBRegistrationPinDiameterSpinBox::refreshText, Qt::QueuedConnection);
    connect(this, &UnitDoubleSpinBox::returnPress, this,
            &PCBRegistrationPinDiameterSpinBox::refreshText, Qt::QueuedConnection);
}

void PCBRegistrationPinDiameterSpinBox::refreshText()
{
    QLineEdit *edit = lineEditOf(this);
    if (!edit)
        return;
    const QLocale locale = edit->locale();
    QString text = locale.toString(value(), 'f', decimals());
    text.remove(locale.groupSeparator());
    const QString point = locale.decimalPoint();
    if (edited || value() != PcbRegistrationPins::kDefaultDiameterMm) {
        // With three decimals, 2.500 becomes 2.5 and 2.000 becomes 2. The test for the point stops
        // the loop from eating the zeros of a whole number such as 100.
        while (text.contains(point) && text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    edit->setText(text);
}

void PCBRegistrationPinDiameterSpinBox::setValueAndRefresh(double value)
{
    setValue(value);
    refreshText();
}

QString PCBRegistrationPinDiameterSpinBox::shownText() const
{
    const QLineEdit *edit = lineEditOf(this);
    return edit ? edit->text() : QString();
}
