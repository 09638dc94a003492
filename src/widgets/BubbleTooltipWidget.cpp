/*
 * Paints a dark speech bubble with a word-wrapped text and an arrow on its left edge. The layout
 * margins keep the label clear of the arrow that paintEvent() draws, so the two must change
 * together. The widget does not place itself: the arrow's tip is at x 0, half way down.
 */
#include "internal/BubbleTooltipWidget.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QVBoxLayout>

namespace {

// The arrow occupies this many pixels at the left; the body starts after it.
constexpr qreal kArrowWidth = 8.0;
constexpr qreal kArrowHalfHeight = 6.0;
constexpr qreal kBubbleCornerRadius = 6.0;
constexpr int kMaxTextWidth = 300;
const QColor kBubbleColor(0x1D, 0x1F, 0x21);

} // namespace

BubbleTooltipWidget::BubbleTooltipWidget(const QString &text, QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *layout = new QVBoxLayout(this);
    // The left 18 is the arrow's 8 plus the same 10 as on the other sides.
    layout->setContentsMargins(18, 10, 10, 10);
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("label_bubble_tooltip_text"));
    // The explanation often comes from the machine: never interpret it as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setMaximumWidth(kMaxTextWidth);
    layout->addWidget(label);
}

BubbleTooltipWidget::~BubbleTooltipWidget() = default;

void BubbleTooltipWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal h = height();
    QPainterPath body;
    body.addRoundedRect(QRectF(kArrowWidth, 0, width() - kArrowWidth, h), kBubbleCornerRadius,
                        kBubbleCornerRadius);
    QPainterPath arrow;
    // For a height of 40 the corners are (8, 14), (0, 20) and (8, 26).
    arrow.addPolygon(QPolygonF({QPointF(kArrowWidth, h / 2 - kArrowHalfHeight), QPointF(0, h / 2),
                                QPointF(kArrowWidth, h / 2 + kArrowHalfHeight)}));
    arrow.closeSubpath();

    // Filled as one outline: two antialiased fills could show a seam where arrow and body meet.
    painter.fillPath(body.united(arrow).simplified(), kBubbleColor);
}
