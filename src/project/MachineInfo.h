#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// The highest spindle speed (rpm) an operation's tool section takes.
inline constexpr int kSpindleSpeedLimit = 20000;

// A machine type: the project's "machine" record and an entry of the
// library's machine-type list. The picture travels with copies but is never
// written to JSON.
struct MachineInfo
{
    QString id;
    QString model;
    QString company;
    QString description;
    double range_x = 0.0;
    double range_y = 0.0;
    double range_z = 0.0;
    double range_A_Diameter = 0.0;
    double range_A_Length = 0.0;
    bool isATC = false;
    int ATC_Number = 0;
    double maxFeedRate = 0.0;
    double maxRPM = 0.0;
    QByteArray picture;
    QString g_ID;
    QString lastUpdateDate;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);

    // The highest spindle speed (rpm) an operation may run on this machine: its maxRPM when
    // known and below kSpindleSpeedLimit, else that limit. What a tool section shows and what a
    // program commands are both held to it, so the two never differ.
    int spindleSpeedLimit() const;
    // rpm held to 1 .. spindleSpeedLimit().
    int spindleSpeedWithin(int rpm) const;
};
