#include "TooltipLabel.h"

#include <QFontMetrics>

TooltipLabel::TooltipLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent), strFullText(text)
{
    init();
}

TooltipLabel::TooltipLabel(QWidget *parent) : QLabel(parent)
{
    init();
}

TooltipLabel::~TooltipLabel() = default;

void TooltipLabel::init()
{
    // Eliding measures the raw characters, which is only right for plain text.
    setTextFormat(Qt::PlainText);
    // Without this the label's minimum width would be its current text and a layout could
    // never narrow it enough to elide.
    setMinimumWidth(1);
    updateElidedText();
}

void TooltipLabel::setTooltipText(const QString &text)
{
    strFullText = text;
    updateElidedText();
}

QString TooltipLabel::tooltipText() const
{
    return strFullText;
}

void TooltipLabel::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
}

void TooltipLabel::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
}

void TooltipLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateElidedText();
}

void TooltipLabel::updateElidedText()
{
    const QString elided = QFontMetrics(font()).elidedText(strFullText, Qt::ElideRight, width());
    setText(elided);
    setToolTip(elided == strFullText ? QString() : strFullText);
}
