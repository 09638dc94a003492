/*
 * Computes where two registration pins sit from a stock frame and the insets kept in the pin
 * record. The frame carries either the stock's edges or the reason there are none, and the layout
 * step checks the insets against it before writing positions or an error. A drag is turned back
 * into insets, tried on a copy through that same layout, and taken over when it succeeds. A
 * diameter change moves the insets alone; the positions follow when the layout is next applied.
 */
#include "PcbRegistrationPinLayout.h"

#include "internal/FinitePositive.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Must equal the context literal in the marks below, or the lookup finds no translation. The marks
// keep the English text; layoutText translates at the time of the call.
const char *const kPinContext = "PCBAlignmentController";
const char *const kNotRectangular =
    QT_TRANSLATE_NOOP("PCBAlignmentController", "Registration pins require rectangular stock.");
const char *const kBadStock =
    QT_TRANSLATE_NOOP("PCBAlignmentController",
                      "The stock dimensions are invalid. Registration pins are unavailable.");
const char *const kUsing =
    QT_TRANSLATE_NOOP("PCBAlignmentController", "Using rectangular stock: %1 x %2 mm. Offsets are "
                                                "measured inward from the stock edges.");
const char *const kBadX = QT_TRANSLATE_NOOP(
    "PCBAlignmentController", "X offset must be between %1 and %2 mm for the current stock.");
const char *const kBadY = QT_TRANSLATE_NOOP(
    "PCBAlignmentController", "Y offset must be between %1 and %2 mm for the current stock.");

QString layoutText(const char *source)
{
    return QCoreApplication::translate(kPinContext, source);
}

QString fixed2(double value)
{
    return QString::number(value, 'f', 2);
}

bool insetValid(double inset, double r, double max)
{
    // Both limits are allowed. When max is below r, as for a pin too large for the stock, no inset
    // passes.
    return std::isfinite(inset) && inset >= r && inset <= max;
}

double usableDiameter(double diameter)
{
    return pcbvalues::finitePositive(diameter) ? diameter : PcbRegistrationPins::kDefaultDiameterMm;
}

} // namespace

RegistrationPinStockFrame registrationPinStockFrame(int stockShape, double length, double width,
                                                    double height)
{
    RegistrationPinStockFrame frame;
    if (stockShape != 1) {
        frame.message = layoutText(kNotRectangular);
        return frame;
    }
    for (double size : {length, width, height})
        if (!pcbvalues::finitePositive(size)) {
            frame.message = layoutText(kBadStock);
            return frame;
        }
    frame.valid = true;
    frame.minX = -length / 2.0;
    frame.maxX = length / 2.0;
    frame.minY = -width / 2.0;
    frame.maxY = width / 2.0;
    // Just above the stock's top face, so the pins are not hidden in it.
    frame.topZ = height / 2.0 + 0.02;
    frame.message = layoutText(kUsing).arg(fixed2(length), fixed2(width));
    return frame;
}

double registrationPinMaxXInset(const RegistrationPinStockFrame &frame, double diameter)
{
    // The pins mirror each other, so each has half the length: on 100 mm of stock a 3 mm pin goes
    // in at most 48.5 mm, where the two touch.
    return (frame.maxX - frame.minX) / 2.0 - diameter / 2.0;
}

double registrationPinMaxYInset(const RegistrationPinStockFrame &frame, double diameter)
{
    // Both pins share one Y, so the whole width is open: 80 mm of stock and a 3 mm pin allow 78.5
    // mm.
    return (frame.maxY - frame.minY) - diameter / 2.0;
}

void applyRegistrationPinLayout(PcbRegistrationPins &pins, bool doubleSided,
                                const RegistrationPinStockFrame &frame)
{
    if (pins.layoutMode == QLatin1String("EditableGeometry"))
        return;
    pins.diameterMm = usableDiameter(pins.diameterMm);
    if (!doubleSided) {
        pins.enabled = false;
        pins.executionSide = PcbSide::Unassigned;
        pins.layoutRuleVersion.clear();
        pins.xySemanticsVersion.clear();
        pins.layoutMode = QStringLiteral("Unspecified");
        pins.positions.clear();
        pins.layoutError.clear();
        return;
    }
    // An empty version marks a first use. Test it before the version is written below, or the
    // starting insets are never set.
    if (pins.layoutRuleVersion.isEmpty()) {
        pins.enabled = true;
        pins.datumX = 5.0;
        pins.datumY = 5.0;
    }
    pins.layoutRuleVersion = QStringLiteral("horizontal_stock_y_axis_mirror_v1");
    pins.xySemanticsVersion = QStringLiteral("stock_front_left_inward_offset_v1");
    pins.layoutMode = QStringLiteral("HorizontalStockMirror");
    // Cleared ahead of the checks, so that no early return below leaves old positions behind.
    pins.positions.clear();
    if (!frame.valid) {
        pins.executionSide = PcbSide::Unassigned;
        pins.layoutError = frame.message;
        return;
    }
    pins.executionSide = PcbSide::Top;
    const double r = pins.diameterMm / 2.0;
    const double maxX = registrationPinMaxXInset(frame, pins.diameterMm);
    const double maxY = registrationPinMaxYInset(frame, pins.diameterMm);
    if (!insetValid(pins.datumX, r, maxX)) {
        // A pin too large for the stock has maxX below r; the upper limit shown is raised to r so
        // the range does not read backwards.
        pins.layoutError = layoutText(kBadX).arg(fixed2(r), fixed2(std::max(maxX, r)));
        return;
    }
    if (!insetValid(pins.datumY, r, maxY)) {
        pins.layoutError = layoutText(kBadY).arg(fixed2(r), fixed2(std::max(maxY, r)));
        return;
    }
    pins.layoutError.clear();
    // Tested after the insets, so pins that are switched off still get an error for a bad inset.
    if (!pins.enabled)
        return;
    PcbRegistrationPinPosition left;
    left.pointId = QLatin1String(kRegistrationPinLeftId);
    // On a 100 x 80 mm stock, insets of 5 mm put the pins at (-45, -35) and (45, -35).
    left.x = frame.minX + pins.datumX;
    left.y = frame.minY + pins.datumY;
    PcbRegistrationPinPosition right;
    right.pointId = QLatin1String(kRegistrationPinRightId);
    right.x = frame.maxX - pins.datumX;
    right.y = left.y;
    pins.positions = {left, right};
}

void registrationPinInsetsFromDrag(const RegistrationPinStockFrame &frame, double diameter,
                                   double x, double y, double &xInset, double &yInset)
{
    const double r = diameter / 2.0;
    // The radius is applied last and wins over the maximum; for a pin that does not fit, the
    // layout then rejects the inset.
    xInset = std::max(std::min(registrationPinMaxXInset(frame, diameter), x - frame.minX), r);
    yInset = std::max(std::min(registrationPinMaxYInset(frame, diameter), y - frame.minY), r);
}

bool registrationPinsFromDrag(PcbRegistrationPins &pins, const RegistrationPinStockFrame &frame,
                              double x, double y)
{
    if (!frame.valid || !std::isfinite(x) || !std::isfinite(y))
        return false;
    PcbRegistrationPins copy = pins;
    // Set before the layout, which would otherwise return at once for editable geometry.
    copy.layoutMode = QStringLiteral("HorizontalStockMirror");
    registrationPinInsetsFromDrag(frame, usableDiameter(copy.diameterMm), x, y, copy.datumX,
                                  copy.datumY);
    applyRegistrationPinLayout(copy, true, frame);
    // Pins that are switched off lay out without an error but have no positions, so the count is
    // checked too.
    if (!copy.layoutError.isEmpty() || copy.positions.size() != 2)
        return false;
    pins = copy;
    return true;
}

void setRegistrationPinDiameter(PcbRegistrationPins &pins, const RegistrationPinStockFrame &frame,
                                double diameter)
{
    pins.diameterMm = diameter;
    if (!frame.valid || !pcbvalues::finitePositive(diameter))
        return;
    const double r = diameter / 2.0;
    const double maxX = registrationPinMaxXInset(frame, diameter);
    const double maxY = registrationPinMaxYInset(frame, diameter);
    if (r > maxX || r > maxY)
        return;
    // Going from a 3 mm to a 12 mm pin moves an inset of 5 mm to 6 mm, the new radius.
    pins.datumX = std::max(std::min(pins.datumX, maxX), r);
    pins.datumY = std::max(std::min(pins.datumY, maxY), r);
}
