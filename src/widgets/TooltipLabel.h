#pragma once

#include <QLabel>
#include <QString>

// Label that cuts its text off at the right with an ellipsis when it does not fit the width
// and then offers the full text as tool tip. The text is always shown as plain text. Set the
// text with setTooltipText, not setText. GUI thread only.
class TooltipLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TooltipLabel(const QString &text, QWidget *parent = nullptr);
    explicit TooltipLabel(QWidget *parent = nullptr);
    ~TooltipLabel() override;

    void setTooltipText(const QString &text);
    // The full text, never its shortened form.
    QString tooltipText() const;

protected:
    // Both do nothing: the standard tool tip is the only hover feedback.
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void init();
    void updateElidedText();

    QString strFullText;
};
