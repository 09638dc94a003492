#include "internal/UnitBoxSupport.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLabel>
#include <QStyle>

#include <cmath>
#include <limits>

namespace UnitBoxSupport {

const char kUnitLabelFocusedStyle[] =
    "   color: #666769; background: transparent;border: none; padding: 0; margin: 0;"
    "font-size: 13px; font-style: normal; font-weight: 500; line-height: normal;";
const char kUnitLabelIdleStyle[] =
    "   color: #A4A7AB; background: transparent;border: none; padding: 0; margin: 0;"
    "font-size: 13px; font-style: normal; font-weight: 500; line-height: normal;";

namespace {

// The unit text sits this far left of the contents' right edge, leaving room for the arrows.
constexpr int kUnitRightGap = 25;
// Without arrows that room is not needed.
constexpr int kNoButtonsShift = 12;

void adoptIntoBox(QAbstractSpinBox *box, QLabel *label)
{
    // Drawn on top of the editor rather than laid out beside it, so the text field keeps
    // the full width.
    if (label->parentWidget() != box)
        label->setParent(box);
}

} // namespace

QString directionIconStyle(const QString &imagePath)
{
    return QStringLiteral("background-image: url(%1); background-repeat: repeat;").arg(imagePath);
}

void placeUnitLabel(QAbstractSpinBox *box, QLabel *unitLabel, bool buttonsVisible)
{
    unitLabel->adjustSize();
    const QRect contents = box->contentsRect();
    const int frameWidth = box->style()->pixelMetric(QStyle::PM_SpinBoxFrameWidth, nullptr, box);

    int x = contents.width() - unitLabel->width() - kUnitRightGap;
    if (!buttonsVisible)
        x += kNoButtonsShift;
    if (x < frameWidth)
        x = frameWidth;
    // Align on the editor's baseline: the unit's font is smaller than the value's.
    const int y = (contents.height() - unitLabel->height()) / 2 + box->fontMetrics().ascent() -
                  unitLabel->fontMetrics().ascent();

    adoptIntoBox(box, unitLabel);
    unitLabel->move(x, y);
    unitLabel->show();
    unitLabel->raise();
}

void placeDirectionLabel(QAbstractSpinBox *box, QLabel *directionLabel, int x, int offset)
{
    directionLabel->adjustSize();
    const int y = (box->contentsRect().height() - directionLabel->height()) / 2 +
                  box->fontMetrics().ascent() + offset - directionLabel->fontMetrics().ascent();
    adoptIntoBox(box, directionLabel);
    directionLabel->move(x, y);
    directionLabel->raise();
}

bool filterInnerBoxEvent(QAbstractSpinBox *box, QLabel *unitLabel, QEvent *event)
{
    const bool focused = box->hasFocus();
    if (unitLabel) {
        // Only on a change: restyling posts events back to the box, which would bring us
        // here again without end.
        const QString wanted =
            QLatin1String(focused ? kUnitLabelFocusedStyle : kUnitLabelIdleStyle);
        if (unitLabel->styleSheet() != wanted)
            unitLabel->setStyleSheet(wanted);
    }
    // Scrolling a dialog must not change the fields the pointer passes over.
    return event->type() == QEvent::Wheel && !focused;
}

int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (truncated >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(truncated);
}

} // namespace UnitBoxSupport
