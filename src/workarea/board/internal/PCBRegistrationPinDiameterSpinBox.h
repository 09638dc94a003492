#pragma once

// The registration pin diameter field: shows a typed value without trailing zeros ("2.5",
// "2"), and the untouched default as the program set it ("2.000"). GUI thread only.

#include "PCBMillimeterInput.h"

class PCBRegistrationPinDiameterSpinBox : public PCBMillimeterInput
{
    Q_OBJECT

public:
    explicit PCBRegistrationPinDiameterSpinBox(QWidget *parent = nullptr);

    // Rewrites the field's text from the value in the field's locale, without group
    // separators.
    void refreshText();
    void setValueAndRefresh(double value);
    // The text the field shows.
    QString shownText() const;

private:
    bool edited = false;
};
