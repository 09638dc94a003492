#pragma once

#include "../Paths.h"

#include <QJsonObject>

#include <memory>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Laser image engraving (type code 3): engraves a bitmap line by line. Speed
// in mm/min, power in percent, lengths in mm, angles in degrees.
class LaserImagePath : public Paths
{
public:
    LaserImagePath();
    explicit LaserImagePath(ToBeRead);
    // Base copy rules (no generation results); every laser value is kept.
    LaserImagePath(const LaserImagePath &other) = default;

    // Floats are widened to double, so 0.1f is written as 0.10000000149011612.
    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // Missing or mistyped keys read as 0, 0.0 or false, except the
    // bidirectional flag: it changes only when "bidirectional" or the old
    // "bidirecttional" is present.
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    std::unique_ptr<Paths> duplicate() const override
    {
        return std::make_unique<LaserImagePath>(*this);
    }

    float getSpeed() const { return speed; }
    void setSpeed(float value) { speed = value; }
    float getLaserPower() const { return laserpower; }
    void setLaserPower(float value) { laserpower = value; }
    // true "Forward", false "Reverse".
    bool getForward() const { return forward; }
    void setForward(int value) { forward = value != 0; }
    bool getBranches() const { return branches; }
    void setBranches(int value) { branches = value != 0; }
    bool getBidirectional() const { return bidirectional; }
    void setBidirectional(int value) { bidirectional = value != 0; }
    // Scan line spacing; kept apart from dpi, neither is derived from the other.
    float getLineInterval() const { return lineinterval; }
    void setLineInterval(float value) { lineinterval = value; }
    int getDpi() const { return dpi; }
    void setDpi(int value) { dpi = value; }
    int getScanAngle() const { return scanangle; }
    void setScanAngle(int value) { scanangle = value; }
    float getZOffset() const { return zoffset; }
    void setZOffset(float value) { zoffset = value; }
    int getPassesNum() const { return passesnum; }
    void setPassesNum(int value) { passesnum = value; }

private:
    friend struct RecordFields; // the stored members are listed in its field table

    float speed = 100.0f;
    float laserpower = 20.0f;
    bool forward = true;
    bool branches = true;
    bool bidirectional = true;
    float lineinterval = 0.1f;
    int dpi = 254;
    int scanangle = 0;
    float zoffset = 0.0f;
    int passesnum = 1;
};
