#include "operation/PathTabs.h"

#include "internal/RecordFields.h"

#include <cmath>
#include <limits>

namespace {

// A count stored as a number, read toward zero; a value no int can hold (or
// NaN) reads as 0 rather than being undefined.
struct TruncatedCount : FieldTable::Plain
{
    static void read(const QJsonValue &value, int &member)
    {
        const double number = value.toDouble();
        if (!std::isfinite(number) || number <= double(std::numeric_limits<int>::min()) - 1.0 ||
            number >= double(std::numeric_limits<int>::max()) + 1.0)
            member = 0;
        else
            member = static_cast<int>(number);
    }
};

} // namespace

template <> FieldTable::Fields<PathTabs> RecordFields::fields<PathTabs>()
{
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&PathTabs::supportTabs>(Key::supportTabs),
        field<&PathTabs::tabsShape>(Key::tabsShape),
        field<&PathTabs::tabsLayout>(Key::tabsLayout),
        field<&PathTabs::tabsDistance>(Key::tabsDistance),
        field<&PathTabs::tabsWidth>(Key::tabsWidth),
        field<&PathTabs::tabsHeight>(Key::tabsHeight),
        // Older files hold the count as a fractional number.
        field<&PathTabs::tabsAutoNums, TruncatedCount>(Key::tabsAutoNums),
    };
}

QJsonObject PathTabs::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void PathTabs::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void PathTabs::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void PathTabs::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}

PathTabs makeContourTabs(bool tabsOn, bool metal, const PathTabs &base)
{
    PathTabs tabs = base;
    tabs.setSupportTabs(tabsOn ? 1 : 0);
    if (!tabsOn)
        return tabs;
    tabs.setTabsShape(0);
    tabs.setTabsLayout(1);
    tabs.setTabsHeight(metal ? 0.8 : 1.5);
    tabs.setTabsWidth(metal ? 5.0 : 8.0);
    tabs.tabsAutoNums = 4;
    return tabs;
}
