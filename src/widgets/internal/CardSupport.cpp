#include "internal/CardSupport.h"

#include "WidgetClock.h"
#include "internal/Log.h"
#include "internal/Resources.h"

#include <QFileInfo>

#include <limits>

namespace CardSupport {

const char kBlueLightStyle[] = " image:url(:/images/diagnose/bluelight.svg);";
const char kGrayLightStyle[] = " image:url(:/images/diagnose/graylight.svg);";

namespace {

const char kDiagnoseImageDir[] = ":/images/diagnose/";
const char kIconStyleTemplate[] = " image:url(:/images/diagnose/%1);";
const char kValuePercentPlaceholder[] = "{value/100}";
const char kValuePlaceholder[] = "{value}";

// The name lands inside a style sheet url(): anything that could leave the folder or the
// url() expression is refused before the resource is even looked up.
bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar ch : name) {
        if (ch.category() == QChar::Other_Control || ch == QLatin1Char('/') ||
            ch == QLatin1Char('\\') || ch == QLatin1Char('"') || ch == QLatin1Char('\'') ||
            ch == QLatin1Char('(') || ch == QLatin1Char(')'))
            return false;
    }
    return true;
}

} // namespace

qint64 pendingWindowEnd()
{
    return WidgetClock::nowMs() + kPendingMs;
}

bool isPending(qint64 windowEndMs)
{
    return WidgetClock::nowMs() < windowEndMs;
}

QString iconStyleSheet(const QString &iconName)
{
    if (iconName.isEmpty())
        return QString();
    initWidgetResources();
    if (!isPlainFileName(iconName) ||
        !QFileInfo(QLatin1String(kDiagnoseImageDir) + iconName).isFile()) {
        qCDebug(lcWidgets) << "No diagnosis image for icon name" << iconName;
        return QString();
    }
    return QString::fromLatin1(kIconStyleTemplate).arg(iconName);
}

QString fillCommand(const QString &commandTemplate, int value)
{
    QString command = commandTemplate;
    if (command.contains(QLatin1String(kValuePercentPlaceholder)))
        return command.replace(QLatin1String(kValuePercentPlaceholder),
                               QString::number(value / 100.0, 'f', 2));
    return command.replace(QLatin1String(kValuePlaceholder),
                           QString::number(static_cast<double>(value), 'g', 6));
}

QString valueText(const QVariant &value)
{
    if (value.userType() == QMetaType::Float)
        return QString::number(static_cast<double>(value.toFloat()), 'g',
                               std::numeric_limits<float>::digits10 + 1);
    return value.toString();
}

QString limitText(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace CardSupport
