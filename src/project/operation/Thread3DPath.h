#pragma once

#include "../Paths.h"

#include <QJsonObject>
#include <QString>

#include <memory>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// 3D thread milling (type code 12) of holes and bosses found on models. Lengths
// in mm, angles in degrees. The thread jobs take the nominal diameter,
// pitch and pilot hole from the thread tool; the matching fields here are
// stored and edited only.
class Thread3DPath : public Paths
{
public:
    Thread3DPath();
    explicit Thread3DPath(ToBeRead);
    // Base copy rules (no generation results); every thread value is kept.
    Thread3DPath(const Thread3DPath &other) = default;

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // Every key is read; missing or mistyped keys give 0, 0.0, false or empty
    // text, so a missing "fencengshu" gives 0 layers and a missing "inSide" an
    // external thread.
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    void hook() override {}
    std::unique_ptr<Paths> duplicate() const override
    {
        return std::make_unique<Thread3DPath>(*this);
    }

    // Cutting-direction code.
    int getDirection() const { return direction; }
    void setDirection(const int &value) { direction = value; }
    // Index of the "Cutting Order" choice; 0 is automatic.
    int getPathOrder() const { return pathOrder; }
    void setPathOrder(const int &value) { pathOrder = value; }

    double hangJu = 0.0;  // spacing between passes
    double jiaJiao = 0.0; // included thread angle
    QString guiGe;        // thread size label, e.g. "M3"
    bool zuoXuan = false; // left-hand thread
    bool setStartXYZ = false;
    bool fenCengJiaGong = false; // machine in several layers
    bool ChongfuJiaGong = false; // repeat the machining
    int fencengshu = 1;          // number of layers
    bool inSide = true;          // internal thread
    double offset = 0.0;         // handed to the 3D thread job with offsetXY
    double offsetXY = 0.0;
    double luoJu = 0.0;     // pitch
    double holeScrew = 0.0; // pilot-hole diameter
    double threadDiameter = 0.0;
    bool enableclear = false;

private:
    friend struct RecordFields; // the stored members are listed in its field table

    int direction = 0;
    int pathOrder = 0;
};
