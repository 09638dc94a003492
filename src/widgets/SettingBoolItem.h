#pragma once

#include "AbstractSettingItem.h"

class QCheckBox;

// On/off setting: a switch whose every toggle reports "true" or "false".
class SettingBoolItem : public AbstractSettingItem
{
public:
    explicit SettingBoolItem(const SettingDescription &source, QWidget *parent = nullptr);
    ~SettingBoolItem() override;

    // Ticked for "true" in any case or "1"; anything else is off.
    void loadValue() override;
    QString currentValueText() const override;

private:
    QCheckBox *checkBox = nullptr;
};
