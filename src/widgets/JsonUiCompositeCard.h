#pragma once

#include "AbstractJsonWidget.h"

class NoWheelSlider;
class QCheckBox;
class QLabel;

// Diagnosis card of a switch with the slider that belongs to it (a fan and its speed, say):
// the switch sends its on or off command, releasing the slider while the switch is on sends
// the slider's command with the value. Each control ignores reports during its own pending
// window. Takes both columns of the page's grid. GUI thread only.
class JsonUiCompositeCard : public AbstractJsonWidget
{
    Q_OBJECT

public:
    JsonUiCompositeCard(const InterfaceElement &switchElement, const InterfaceElement &sliderSource,
                        QWidget *parent = nullptr);
    ~JsonUiCompositeCard() override;

    void updateFromStatus(const JsonStatusMap &status) override;
    int columnSpan() const override;

private slots:
    void onSliderReleased();

private:
    void onCheckBoxClicked(bool checked);

    QCheckBox *checkBox = nullptr;
    NoWheelSlider *slider = nullptr;
    QLabel *valueLabel = nullptr;
    InterfaceElement sliderElement;
    // Ends of the switch's and the slider's pending windows, on the WidgetClock.
    qint64 nSwitchPendingUntilMs = 0;
    qint64 nSliderPendingUntilMs = 0;
};
