#include "PathTabs.h"

#include <QJsonValue>
#include <QLatin1String>

#include <cmath>
#include <limits>

namespace {

const QLatin1String kKeySupportTabs("supportTabs");
const QLatin1String kKeyTabsShape("tabsShape");
const QLatin1String kKeyTabsLayout("tabsLayout");
const QLatin1String kKeyTabsDistance("tabsDistance");
const QLatin1String kKeyTabsWidth("tabsWidth");
const QLatin1String kKeyTabsHeight("tabsHeight");
const QLatin1String kKeyTabsAutoNums("tabsAutoNums");

// Toward zero; a value no int can hold (or NaN) reads as 0 rather than
// being undefined.
int truncatedCount(double value)
{
    if (!std::isfinite(value) || value <= double(std::numeric_limits<int>::min()) - 1.0 ||
        value >= double(std::numeric_limits<int>::max()) + 1.0)
        return 0;
    return static_cast<int>(value);
}

} // namespace

QJsonObject PathTabs::toJson() const
{
    QJsonObject obj;
    obj.insert(kKeySupportTabs, supportTabs);
    obj.insert(kKeyTabsShape, tabsShape);
    obj.insert(kKeyTabsLayout, tabsLayout);
    obj.insert(kKeyTabsDistance, tabsDistance);
    obj.insert(kKeyTabsWidth, tabsWidth);
    obj.insert(kKeyTabsHeight, tabsHeight);
    obj.insert(kKeyTabsAutoNums, tabsAutoNums);
    return obj;
}

void PathTabs::fromJson(const QJsonObject &obj)
{
    supportTabs = obj.value(kKeySupportTabs).toInt();
    tabsShape = obj.value(kKeyTabsShape).toInt();
    tabsLayout = obj.value(kKeyTabsLayout).toInt();
    tabsDistance = obj.value(kKeyTabsDistance).toDouble();
    tabsWidth = obj.value(kKeyTabsWidth).toDouble();
    tabsHeight = obj.value(kKeyTabsHeight).toDouble();
    // Older files hold the count as a fractional number.
    tabsAutoNums = truncatedCount(obj.value(kKeyTabsAutoNums).toDouble());
}
