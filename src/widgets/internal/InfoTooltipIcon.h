#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

class BubbleTooltipWidget;

// 16 by 16 info icon (its image comes from the application style sheet) that opens a
// BubbleTooltipWidget with an explanation to its right while the mouse rests on it. Hidden
// when the explanation is empty. The bubble belongs to the icon's top-level window; the icon
// schedules it for deletion when it goes. GUI thread only.
class InfoTooltipIcon : public QLabel
{
    Q_OBJECT

public:
    explicit InfoTooltipIcon(const QString &text, QWidget *parent = nullptr);
    ~InfoTooltipIcon() override;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void hideBubble();

    QString strText;
    // Owned by the top-level window, which may delete it first.
    QPointer<BubbleTooltipWidget> bubble;
};
