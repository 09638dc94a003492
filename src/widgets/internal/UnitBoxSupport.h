#pragma once

#include <QString>

class QAbstractSpinBox;
class QEvent;
class QLabel;

// Pieces shared by UnitDoubleSpinBox and UnitSpinBox: the look of the unit text, the placing of
// the labels drawn inside the inner spin box, and the wheel rule. GUI thread only.
namespace UnitBoxSupport {

// Sizes both boxes share: the direction label's width and picture, the box's least width.
constexpr int kDirectionLabelWidth = 20;
constexpr int kDirectionIconSize = 16;
constexpr int kMinimumWidth = 100;

// Unit text colour while the inner box has keyboard focus, and while it has not.
extern const char kUnitLabelFocusedStyle[];
extern const char kUnitLabelIdleStyle[];

// Style sheet of the direction label when it shows a picture.
QString directionIconStyle(const QString &imagePath);

// Moves the unit label into the inner box, near its right end (further right when the step
// buttons are hidden), vertically aligned on the text baseline, and raises it.
void placeUnitLabel(QAbstractSpinBox *box, QLabel *unitLabel, bool buttonsVisible);

// Moves the direction label into the inner box at `x`, baseline-aligned and shifted down by
// `offset` pixels. Leaves its visibility alone.
void placeDirectionLabel(QAbstractSpinBox *box, QLabel *directionLabel, int x, int offset);

// Event filter body for the inner box: keeps the unit colour in step with the focus and
// returns true for wheel events that must be swallowed because the box has no focus.
bool filterInnerBoxEvent(QAbstractSpinBox *box, QLabel *unitLabel, QEvent *event);

// `value` truncated toward zero and clamped to the int range (NaN gives 0).
int truncateToInt(double value);

} // namespace UnitBoxSupport
