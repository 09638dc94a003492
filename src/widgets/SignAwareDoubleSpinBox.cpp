#include "internal/SignAwareDoubleSpinBox.h"

SignAwareDoubleSpinBox::SignAwareDoubleSpinBox(QWidget *parent) : QDoubleSpinBox(parent) {}

QValidator::State SignAwareDoubleSpinBox::validate(QString &input, int &pos) const
{
    // The stock validator lets "-" through as an intermediate state even when the range
    // has no negatives; the locale's own minus sign can differ from '-'.
    if (minimum() >= 0.0 &&
        (input.contains(QLatin1Char('-')) || input.contains(locale().negativeSign())))
        return QValidator::Invalid;
    return QDoubleSpinBox::validate(input, pos);
}
