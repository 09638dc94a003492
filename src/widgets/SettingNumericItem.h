#pragma once

#include "AbstractSettingItem.h"

class UnitDoubleSpinBox;

// Number setting. The value is reported when it is committed (Enter, leaving the field, or a
// step by arrow keys or buttons), not on every keystroke, so typing 250 writes 250 to the
// machine and not 2 and 25 first. Reported as text with the box's decimals.
class SettingNumericItem : public AbstractSettingItem
{
public:
    explicit SettingNumericItem(const SettingDescription &source, QWidget *parent = nullptr);
    ~SettingNumericItem() override;

    // "-" shows the box's placeholder for a missing value.
    void loadValue() override;
    QString currentValueText() const override;

private:
    UnitDoubleSpinBox *spinBox = nullptr;
};
