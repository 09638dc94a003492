#pragma once

#include <QString>
#include <QWidget>

// Dark speech bubble with an arrow on its left edge pointing at the widget it explains. A
// frameless tool-tip window that takes neither focus nor mouse input; the text is plain text.
// GUI thread only.
class BubbleTooltipWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BubbleTooltipWidget(const QString &text, QWidget *parent = nullptr);
    ~BubbleTooltipWidget() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
