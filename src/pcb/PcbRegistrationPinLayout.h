#pragma once

// Where the two registration (dowel) pins of a two-sided board lie on a rectangular stock:
// on one line parallel to X, an inset from the stock's front edge, each the same inset from
// its nearer side edge, the right pin the left one mirrored about the stock's centreline.
// Plain values in the stock frame (the stock centred on the origin), millimetres; any thread.

#include <project/PcbProjectState.h>

#include <QString>

#include <limits>

struct RegistrationPinStockFrame
{
    bool valid = false;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    double topZ = std::numeric_limits<double>::quiet_NaN();
    QString message;
};

// The stock as the pin rule sees it: rectangular (shape 1) with finite, positive sizes.
RegistrationPinStockFrame registrationPinStockFrame(int stockShape, double length, double width,
                                                    double height);

// The largest insets a pin of the diameter can take on the frame.
double registrationPinMaxXInset(const RegistrationPinStockFrame &frame, double diameter);
double registrationPinMaxYInset(const RegistrationPinStockFrame &frame, double diameter);

// Lays the pins out by the rule: single-sided boards have none; the first use of a
// two-sided board takes insets of 5 mm; an invalid stock or inset leaves no positions and
// says why in layoutError. Pins turned into editable geometry are the caller's to follow.
void applyRegistrationPinLayout(PcbRegistrationPins &pins, bool doubleSided,
                                const RegistrationPinStockFrame &frame);

// The insets a drag of the left pin to (x, y) reads, each clamped to what a pin of the diameter
// allows (and at least its radius).
void registrationPinInsetsFromDrag(const RegistrationPinStockFrame &frame, double diameter,
                                   double x, double y, double &xInset, double &yInset);

// The pin record a drag of the left pin to (x, y) gives, its insets clamped to what fits;
// false (and pins unchanged) when the drag cannot be laid out.
bool registrationPinsFromDrag(PcbRegistrationPins &pins, const RegistrationPinStockFrame &frame,
                              double x, double y);

// A new pin diameter: the insets are brought within what the pin then allows on a valid stock
// it fits on; a pin too large for the stock keeps the insets, and the layout says why.
void setRegistrationPinDiameter(PcbRegistrationPins &pins, const RegistrationPinStockFrame &frame,
                                double diameter);

inline constexpr const char *kRegistrationPinLeftId = "registration-pin-left";
inline constexpr const char *kRegistrationPinRightId = "registration-pin-right";
