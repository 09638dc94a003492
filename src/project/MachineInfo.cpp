#include "MachineInfo.h"

QJsonObject MachineInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), id);
    obj.insert(QStringLiteral("model"), model);
    obj.insert(QStringLiteral("company"), company);
    obj.insert(QStringLiteral("description"), description);
    obj.insert(QStringLiteral("range_x"), range_x);
    obj.insert(QStringLiteral("range_y"), range_y);
    obj.insert(QStringLiteral("range_z"), range_z);
    obj.insert(QStringLiteral("range_A_Diameter"), range_A_Diameter);
    obj.insert(QStringLiteral("range_A_Length"), range_A_Length);
    obj.insert(QStringLiteral("isATC"), isATC);
    obj.insert(QStringLiteral("ATC_Number"), ATC_Number);
    obj.insert(QStringLiteral("maxFeedRate"), maxFeedRate);
    obj.insert(QStringLiteral("maxRPM"), maxRPM);
    obj.insert(QStringLiteral("g_ID"), g_ID);
    obj.insert(QStringLiteral("lastUpdateDate"), lastUpdateDate);
    return obj;
}

void MachineInfo::fromJson(const QJsonObject &obj)
{
    id = obj.value(QStringLiteral("id")).toString();
    model = obj.value(QStringLiteral("model")).toString();
    company = obj.value(QStringLiteral("company")).toString();
    description = obj.value(QStringLiteral("description")).toString();
    range_x = obj.value(QStringLiteral("range_x")).toDouble();
    range_y = obj.value(QStringLiteral("range_y")).toDouble();
    range_z = obj.value(QStringLiteral("range_z")).toDouble();
    range_A_Diameter = obj.value(QStringLiteral("range_A_Diameter")).toDouble();
    range_A_Length = obj.value(QStringLiteral("range_A_Length")).toDouble();
    isATC = obj.value(QStringLiteral("isATC")).toBool();
    ATC_Number = obj.value(QStringLiteral("ATC_Number")).toInt();
    maxFeedRate = obj.value(QStringLiteral("maxFeedRate")).toDouble();
    maxRPM = obj.value(QStringLiteral("maxRPM")).toDouble();
    g_ID = obj.value(QStringLiteral("g_ID")).toString();
    lastUpdateDate = obj.value(QStringLiteral("lastUpdateDate")).toString();
}
