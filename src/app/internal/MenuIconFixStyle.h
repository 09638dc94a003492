#pragma once

#include <QProxyStyle>

// Keeps menu icons at 16 px whatever the platform style would give them, so
// menus with and without icons line up.
class MenuIconFixStyle : public QProxyStyle
{
    Q_OBJECT

public:
    MenuIconFixStyle() = default;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};
