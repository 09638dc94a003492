#pragma once

#include "AbstractJsonWidget.h"

class QCheckBox;

// Diagnosis card with an on/off switch: a click sends the element's on or off command, reports
// move the switch except during the pending window after a click. The card "sw_anti-static"
// follows the installed MachineValueSource instead of the report (off without one). GUI thread
// only.
class JsonUiSwitch : public AbstractJsonWidget
{
    Q_OBJECT

public:
    explicit JsonUiSwitch(const InterfaceElement &source, QWidget *parent = nullptr);
    ~JsonUiSwitch() override;

    void updateFromStatus(const JsonStatusMap &status) override;
    // The switch state as a bool.
    QVariant currentValue() const override;

private:
    void onCheckBoxClicked(bool checked);
    void showState(bool checked);

    QCheckBox *checkBox = nullptr;
    // End of the pending window after the latest click, on the WidgetClock.
    qint64 nPendingUntilMs = 0;
};
