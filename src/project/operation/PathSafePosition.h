#pragma once

#include <QJsonObject>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Safe (retract) height and start position of an operation, in mm ("safe").
class PathSafePosition
{
public:
    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Missing or mistyped keys read as 0, 0.0 or false.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);

    double getSafeZ() const { return safeZ; }
    void setSafeZ(double value) { safeZ = value; }
    double getStartX() const { return startX; }
    void setStartX(double value) { startX = value; }
    double getStartY() const { return startY; }
    void setStartY(double value) { startY = value; }
    double getStartZ() const { return startZ; }
    void setStartZ(double value) { startZ = value; }

private:
    friend struct RecordFields; // the stored members are listed in its field table

    double safeZ = 0.0;
    double startX = 0.0;
    double startY = 0.0;
    double startZ = 0.0;
};
