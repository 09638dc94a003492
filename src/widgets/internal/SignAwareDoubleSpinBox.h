#pragma once

#include <QDoubleSpinBox>

// Inner editor of UnitDoubleSpinBox: refuses any minus sign while the minimum is 0 or more, so
// a field that takes no negatives never shows one, not even while typing.
class SignAwareDoubleSpinBox : public QDoubleSpinBox
{
public:
    explicit SignAwareDoubleSpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
};
