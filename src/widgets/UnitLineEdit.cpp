#include "internal/UnitLineEdit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>
#include <QStyle>

namespace {

const char *const kDefaultUnit = "mm";
// Room on both sides of the unit text inside its label.
constexpr int kUnitPadding = 12;

} // namespace

UnitLineEdit::UnitLineEdit(QWidget *parent) : QLineEdit(parent)
{
    unitLabel = new QLabel(QLatin1String(kDefaultUnit), this);
    unitLabel->setAlignment(Qt::AlignCenter);
    setUnitText(QLatin1String(kDefaultUnit));
}

UnitLineEdit::~UnitLineEdit() = default;

void UnitLineEdit::setUnitText(const QString &text)
{
    if (!unitLabel)
        return;
    unitLabel->setText(text);
    unitLabel->setFixedWidth(fontMetrics().horizontalAdvance(text) + kUnitPadding);
    placeUnitLabel();
}

QString UnitLineEdit::unitText() const
{
    return unitLabel ? unitLabel->text() : QString();
}

void UnitLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeUnitLabel();
}

void UnitLineEdit::placeUnitLabel()
{
    if (!unitLabel)
        return;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    unitLabel->move(width() - frame - unitLabel->width(), frame);
    unitLabel->setFixedHeight(qMax(0, height() - 2 * frame));
    setTextMargins(0, 0, frame + unitLabel->width(), 0);
}
