#pragma once

#include "AbstractSettingItem.h"

// Heading row of the parameter page: the title alone, no editor, no value.
class SettingTitleItem : public AbstractSettingItem
{
public:
    explicit SettingTitleItem(const SettingDescription &source, QWidget *parent = nullptr);
    ~SettingTitleItem() override;

    void loadValue() override;
    // Always empty.
    QString currentValueText() const override;
};
