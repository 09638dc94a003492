/*
 * Cuts the widget to a rounded rectangle with a one-bit mask, rebuilt from the current size on
 * each resize, and on show if there is none yet.
 */
#include "BaseRoundedWgt.h"

#include <QBitmap>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>

namespace {

constexpr qreal kFrameCornerRadius = 8.0;

} // namespace

BaseRoundedWgt::BaseRoundedWgt(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAutoFillBackground(true);
    // A plain QWidget subclass paints no style sheet background without it.
    setAttribute(Qt::WA_StyledBackground, true);
}

BaseRoundedWgt::~BaseRoundedWgt() = default;

void BaseRoundedWgt::resizeEvent(QResizeEvent *event)
{
    updateRoundedMask();
    QWidget::resizeEvent(event);
}

void BaseRoundedWgt::showEvent(QShowEvent *event)
{
    // A widget first shown before any resize event has no shape yet.
    if (mask().isNull())
        updateRoundedMask();
    QWidget::showEvent(event);
}

void BaseRoundedWgt::updateRoundedMask()
{
    // An empty widget keeps whatever mask it had; the next resize to a real size builds one.
    if (width() <= 0 || height() <= 0)
        return;
    QBitmap bitmap(size());
    bitmap.fill(Qt::color0);
    {
        // The inner scope ends the painter before the bitmap is handed to setMask(). Pixels set to
        // color1 stay visible, those left at color0 are cut.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(Qt::color1, Qt::SolidPattern));
        painter.drawRoundedRect(rect(), kFrameCornerRadius, kFrameCornerRadius, Qt::AbsoluteSize);
    }
    setMask(bitmap);
}
