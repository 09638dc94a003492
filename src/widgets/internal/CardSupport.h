#pragma once

#include <QString>
#include <QVariant>

// Pieces shared by the diagnosis cards. GUI thread only.
namespace CardSupport {

// After sending a command a control ignores the machine's reports for this long, so that a
// report older than the command cannot flip it back.
constexpr int kPendingMs = 1500;

// Object name prefixes of card parts, completed with the element id: the style sheet and the
// pages find the parts by them.
inline constexpr char kSwitchPrefix[] = "chkSwitch_";
inline constexpr char kTitlePrefix[] = "label_title_";
inline constexpr char kMinPrefix[] = "lbl_slider_min";
inline constexpr char kValuePrefix[] = "lbl_slider_value";
inline constexpr char kMaxPrefix[] = "lbl_slider_max";

// Indicator lights of the state boxes.
constexpr int kLightSize = 12;
extern const char kBlueLightStyle[];
extern const char kGrayLightStyle[];

// The end, on the WidgetClock, of a pending window opened now. A control keeps the end of its
// latest window, so each command opens a full window again.
qint64 pendingWindowEnd();
// Whether the window ending at `windowEndMs` is still open; a control that never sent a
// command keeps 0 there.
bool isPending(qint64 windowEndMs);

// The icon label's style sheet for a machine-supplied image name, or an empty text when the
// name is not a plain file name of a compiled-in diagnosis image.
QString iconStyleSheet(const QString &iconName);

// Fills a slider command template: "{value/100}" (when present) with value / 100 to two
// decimals, otherwise "{value}" with the value.
QString fillCommand(const QString &commandTemplate, int value);

// A status value as text. Floats get float precision: 30.4 stays "30.4" instead of showing the
// digits of its binary widening.
QString valueText(const QVariant &value);

// A limit as the slider labels show it.
QString limitText(double value);

} // namespace CardSupport
