/*
 * Keeps the full text apart from the shown one and cuts it afresh whenever the text or the size
 * changes.
 */
#include "MiddleElideLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

MiddleElideLabel::MiddleElideLabel(QWidget *parent) : QLabel(parent)
{
    // It shows file names, which may hold markup.
    setTextFormat(Qt::PlainText);
}

void MiddleElideLabel::setFullText(const QString &text)
{
    strFullText = text;
    updateElidedText();
}

void MiddleElideLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateElidedText();
}

void MiddleElideLabel::updateElidedText()
{
    const QFontMetrics metrics(font());
    // Cut from the full text, so widening the label brings letters back.
    setText(metrics.elidedText(strFullText, Qt::ElideMiddle, contentsRect().width()));
}
