/*
 * Turns a board outline's side, contour points and state into the keys, signature text, line
 * vertices and bit flags that describe it, and supplies the translated messages that go with them.
 * The functions keep no state, so no call order is needed; results depend on the arguments and,
 * for messages, on the installed translators. Side 2 means the bottom throughout, and the side
 * helpers treat other values as the top unless a fallback supplies the side.
 */
#include "PcbGeneratedOutline.h"

#include <QCoreApplication>

namespace {

// Must equal the context literal in each QT_TRANSLATE_NOOP below: the macro only marks a string
// for extraction, and the lookup at run time uses this constant. A mismatch would leave the text
// in English.
const char *const kOutlineContext = "PcbGeneratedOutline";

QString outlineText(const char *source)
{
    return QCoreApplication::translate(kOutlineContext, source);
}

} // namespace

PcbOutlineBuildResult PcbOutlineBuildResult::failure(const QString &message)
{
    // ok keeps its default of false, so setting the message is enough to mark the failure.
    PcbOutlineBuildResult result;
    result.message = message;
    return result;
}

QString pcbOutlineSideWord(int side)
{
    return side == 2 ? QStringLiteral("bottom") : QStringLiteral("top");
}

// Sides 0 and 1 share a key, as both map to "top": id "F1" gives "F1|top", and "F1|bottom" for
// side 2.
QString pcbGeneratedOutlineKey(const QString &fallbackId, int side)
{
    return fallbackId + QLatin1Char('|') + pcbOutlineSideWord(side);
}

int pcbOutlineDerivedKind(int side)
{
    return side == 2 ? 3 : 2;
}

int pcbOutlineFallbackSourceSide(const PcbOutlineFallback &fallback)
{
    return static_cast<int>(fallback.outlineSourceSide());
}

int pcbOutlineTargetSide(const PcbOutlineFallback &fallback, int requested)
{
    return requested == 1 || requested == 2 ? requested : pcbOutlineFallbackSourceSide(fallback);
}

// Appends without clearing, so several contours can go into one text. Points (1, 2) and (3.5, 0)
// add "2:1.0000,2.0000;3.5000,0.0000;", an empty contour "0:". Changes lost in rounding to 4
// decimals leave the text the same.
void appendContourText(QString &out, const std::vector<PcbContourPoint> &points)
{
    out += QString::number(points.size()) + QLatin1Char(':');
    for (const PcbContourPoint &p : points)
        out += QString::number(p.x, 'f', 4) + QLatin1Char(',') + QString::number(p.y, 'f', 4) +
               QLatin1Char(';');
}

bool pcbOutlineSegmentVertices(const std::vector<PcbContourPoint> &points, float z,
                               std::vector<float> &xyz)
{
    // Cleared before the size check, so a failed call leaves no old vertices behind.
    xyz.clear();
    if (points.size() < 3)
        return false;
    std::vector<std::pair<float, float>> closed;
    closed.reserve(points.size() + 1);
    for (const PcbContourPoint &p : points)
        closed.emplace_back(float(p.x), float(p.y));
    // Repeating the first point gives the loop its closing segment: 4 points become 5 entries, 4
    // segments and 24 floats.
    closed.push_back(closed.front());
    xyz.reserve(6 * (closed.size() - 1));
    for (std::size_t i = 1; i < closed.size(); ++i)
        xyz.insert(xyz.end(), {closed[i - 1].first, closed[i - 1].second, z, closed[i].first,
                               closed[i].second, z});
    return true;
}

// The match is exact and case-sensitive; an empty or unknown word gives 0. Both is 1 | 2 = 3, so
// sides can be combined or tested bitwise.
int pcbGeneratedOutlineBits(const QString &state)
{
    if (state == QLatin1String("ManualGeneratedTop"))
        return 1;
    if (state == QLatin1String("ManualGeneratedBottom"))
        return 2;
    if (state == QLatin1String("ManualGeneratedBoth"))
        return 3;
    return 0;
}

QString pcbGeneratedOutlineWord(int bits)
{
    switch (bits) {
    case 1:
        return QStringLiteral("ManualGeneratedTop");
    case 2:
        return QStringLiteral("ManualGeneratedBottom");
    case 3:
        return QStringLiteral("ManualGeneratedBoth");
    // Values outside 1 to 3, not only 0, give a null string, which pcbGeneratedOutlineBits reads
    // back as 0.
    default:
        return QString();
    }
}

QString pcbOutlineDeletedText()
{
    return outlineText(QT_TRANSLATE_NOOP("PcbGeneratedOutline",
                                  "No board outline is selected. Select contour objects in the "
                                  "canvas, then use the current selection."));
}

QString pcbOutlineModeDisabledText()
{
    return outlineText(QT_TRANSLATE_NOOP("PcbGeneratedOutline", "The board-outline mode is disabled."));
}

QString pcbOutlineNotDoubleText()
{
    return outlineText(
        QT_TRANSLATE_NOOP("PcbGeneratedOutline", "The board-outline mode is not Double line."));
}

QString pcbOutlineNeedsOneText()
{
    return outlineText(QT_TRANSLATE_NOOP(
        "PcbGeneratedOutline",
        "Select exactly one closed contour object for the single-line board outline."));
}

QString pcbOutlineNeedsTwoText()
{
    return outlineText(QT_TRANSLATE_NOOP(
        "PcbGeneratedOutline",
        "Select exactly two closed contour objects for the double-line board outline."));
}

QString pcbOutlineNoSceneText()
{
    return outlineText(QT_TRANSLATE_NOOP("PcbGeneratedOutline", "The PCB scene is not available."));
}

QString pcbOutlineTooFewEdgesText()
{
    return outlineText(QT_TRANSLATE_NOOP("PcbGeneratedOutline",
                                  "The selected contour does not contain enough usable edges."));
}

QString pcbCenterlineTooFewEdgesText()
{
    return outlineText(QT_TRANSLATE_NOOP(
        "PcbGeneratedOutline", "The generated centerline does not contain enough usable edges."));
}

QString pcbSingleOutlineSelectedText()
{
    return outlineText(
        QT_TRANSLATE_NOOP("PcbGeneratedOutline", "A single closed board contour is selected."));
}

QString pcbMirroredOutlineText()
{
    return outlineText(QT_TRANSLATE_NOOP("PcbGeneratedOutline",
                                  "A mirrored single-line board contour is available."));
}
