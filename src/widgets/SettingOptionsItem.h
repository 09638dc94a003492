#pragma once

#include "AbstractSettingItem.h"

class CusComboBox;

// Setting with a fixed set of choices: a drop-down that reports the chosen text.
class SettingOptionsItem : public AbstractSettingItem
{
public:
    explicit SettingOptionsItem(const SettingDescription &source, QWidget *parent = nullptr);
    ~SettingOptionsItem() override;

    // A value that is not one of the choices leaves the current choice as it is.
    void loadValue() override;
    QString currentValueText() const override;

private:
    CusComboBox *comboBox = nullptr;
};
