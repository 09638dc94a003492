#pragma once

#include "../Paths.h"

#include <QJsonObject>

#include <memory>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Laser vector engraving (type code 4): burns along the chosen vectors or fills
// their inside with scan lines. Speed in mm/min, power in percent, lengths in
// mm, angles in degrees.
class LaserVectorPath : public Paths
{
public:
    LaserVectorPath();
    explicit LaserVectorPath(ToBeRead);
    // Base copy rules (no generation results); every laser value is kept.
    LaserVectorPath(const LaserVectorPath &other) = default;

    // Floats are widened to double, so 0.1f is written as 0.10000000149011612.
    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // Missing or mistyped keys read as 0, 0.0 or false, except the
    // bidirectional flag and the indent distance: they change only when one
    // of their keys is present (also the old "bidirecttional" and
    // "indentdisatance").
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    std::unique_ptr<Paths> duplicate() const override
    {
        return std::make_unique<LaserVectorPath>(*this);
    }

    float getSpeed() const { return speed; }
    void setSpeed(float value) { speed = value; }
    float getLaserPower() const { return laserpower; }
    void setLaserPower(float value) { laserpower = value; }
    // 0 line (along the vectors), 1 fill, 2 offset fill.
    int getLaserMode() const { return lasermode; }
    void setLaserMode(int value) { lasermode = value; }
    float getIndentDistance() const { return fIndentDistance; }
    void setIndentDistance(float value) { fIndentDistance = value; }
    bool getBidirectional() const { return bidirectional; }
    void setBidirectional(int value) { bidirectional = value != 0; }
    // Fill line spacing; kept apart from linesperinch, neither is derived
    // from the other.
    float getLineInterval() const { return lineinterval; }
    void setLineInterval(float value) { lineinterval = value; }
    int getLinesPerInch() const { return linesperinch; }
    void setLinesPerInch(int value) { linesperinch = value; }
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
    int lasermode = 0;
    float fIndentDistance = 0.0f;
    bool bidirectional = false;
    float lineinterval = 0.1f;
    int linesperinch = 254; // 0.1 mm
    int scanangle = 0;
    float zoffset = 0.0f;
    int passesnum = 1;
};
