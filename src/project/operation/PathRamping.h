#pragma once

#include <QJsonObject>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Ramp entry settings ("Ramping_clear" or "ramping"): angle in degrees, lengths in mm.
class PathRamping
{
public:
    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Missing or mistyped keys read as 0, 0.0 or false.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);

    bool getUseRamping() const { return useRamping; }
    void setUseRamping(bool value) { useRamping = value; }
    int getRampingType() const { return rampingType; }
    void setRampingType(int value) { rampingType = value; }
    double getAngle() const { return angle; }
    void setAngle(double value) { angle = value; }
    double getRampingZ() const { return rampingZ; }
    void setRampingZ(double value) { rampingZ = value; }
    double getRampingdistance() const { return rampingdistance; }
    void setRampingdistance(double value) { rampingdistance = value; }

private:
    friend struct RecordFields; // the stored members are listed in its field table

    bool useRamping = false;
    int rampingType = 0;
    double angle = 0.0;
    double rampingZ = 0.0;
    double rampingdistance = 0.0;
};
