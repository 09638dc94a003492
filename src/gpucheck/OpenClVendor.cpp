#include "internal/OpenClVendor.h"

namespace {

// Device vendor texts are compared byte-wise in ASCII; a locale-aware lower-case could turn
// non-ASCII letters into ASCII ones (Turkish dotted capital I) and match the wrong vendor.
QString asciiLower(const QString &text)
{
    QString lowered = text;
    for (QChar &c : lowered) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return lowered;
}

} // namespace

namespace OpenClVendor {

QString normalise(const QString &vendor)
{
    return vendor.trimmed().toLower();
}

bool isSupported(const QString &normalisedVendor)
{
    return normalisedVendor == kNvidia || normalisedVendor == kAmd || normalisedVendor == kIntel ||
           normalisedVendor == kCpu;
}

QString deviceTypeFor(const QString &normalisedVendor)
{
    return normalisedVendor == kCpu ? QString(kDeviceTypeCpu) : QString(kDeviceTypeGpu);
}

} // namespace OpenClVendor

// A vendor class first picks the device type that is listed (GPU for the three GPU makers, CPU for
// "cpu"); only then is the device's own vendor text looked at. Platform names play no part, so a
// CPU runtime such as pocl ("Portable Computing Language" / "The pocl project", whose CPU device
// reports the processor maker, e.g. "GenuineIntel" or "AuthenticAMD") is reached only through
// "cpu" and never counts as an Intel or AMD GPU.
bool deviceVendorMatches(const QString &normalisedVendor, const QString &deviceVendor)
{
    using namespace OpenClVendor;
    if (normalisedVendor == kCpu)
        return true;
    const QString lowered = asciiLower(deviceVendor);
    if (normalisedVendor == kNvidia)
        return lowered.contains(QLatin1String("nvidia"));
    if (normalisedVendor == kAmd)
        return lowered.contains(QLatin1String("advanced micro devices")) ||
               lowered.contains(QLatin1String("amd"));
    if (normalisedVendor == kIntel)
        return lowered.contains(QLatin1String("intel"));
    return false;
}
