#pragma once

#include "AbstractSettingItem.h"

class QPushButton;

// Text setting, or an action ("restore", "default"): a button that opens an input dialog.
// An accepted, non-empty, changed entry is reported; for actions the button keeps showing the
// first word of the title.
class SettingStringItem : public AbstractSettingItem
{
public:
    explicit SettingStringItem(const SettingDescription &source, QWidget *parent = nullptr);
    ~SettingStringItem() override;

    void loadValue() override;
    QString currentValueText() const override;
    // Opens the modal input dialog (as a click on the button does).
    void editValue();

private:
    bool isActionKey() const;

    QPushButton *button = nullptr;
    QString strCurrentText;
};
