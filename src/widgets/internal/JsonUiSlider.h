#pragma once

#include "../AbstractJsonWidget.h"

#include <QPointer>

class QLabel;
class QSlider;

// Stand-alone slider card: releasing the slider sends the element's command with the value
// (raised to the element's default value when it has one). An optional switch card enables
// it. Reports move the slider except while the user holds it and during the pending window.
// GUI thread only.
class JsonUiSlider : public AbstractJsonWidget
{
    Q_OBJECT

public:
    explicit JsonUiSlider(const InterfaceElement &source, QWidget *parent = nullptr);
    ~JsonUiSlider() override;

    void updateFromStatus(const JsonStatusMap &status) override;
    // The slider follows this card's switchClicked and sends nothing while its value is off.
    void setEnableSwitch(AbstractJsonWidget *card);

private slots:
    void onSliderReleased();

private:
    QSlider *slider = nullptr;
    QLabel *titleLabel = nullptr;
    QLabel *valueLabel = nullptr;
    QLabel *minLabel = nullptr;
    QLabel *maxLabel = nullptr;
    // Not owned: usually a sibling card of the page.
    QPointer<AbstractJsonWidget> enableSwitch;
    // End of the pending window after the latest release, on the WidgetClock.
    qint64 nPendingUntilMs = 0;
};
