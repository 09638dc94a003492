#pragma once

#include "../Paths.h"

#include <QJsonObject>

#include <memory>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// 3D drilling (type code 10): drills the holes found on 3D models. Distances in mm.
class Drill3DPath : public Paths
{
public:
    Drill3DPath();
    explicit Drill3DPath(ToBeRead);
    // Base copy rules (no generation results); every drilling value is kept.
    Drill3DPath(const Drill3DPath &other) = default;

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // Missing or mistyped keys read as 0, 0.0 or false.
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    std::unique_ptr<Paths> duplicate() const override
    {
        return std::make_unique<Drill3DPath>(*this);
    }

    // Retract strategy: 0 none, 1 fixed Z height (retract_z), 2 relative
    // retract distance (retract_distance).
    int getRetractPosition() const { return retract_position; }
    void setRetractPosition(const int &value) { retract_position = value; }
    double getRetractDistance() const { return retract_distance; }
    void setRetractDistance(double value) { retract_distance = value; }
    double getRetractZ() const { return retract_z; }
    void setRetractZ(double value) { retract_z = value; }

    // Offset of the drilling path.
    double offset = 0.0;
    // The safe-position section's start-position switch.
    bool enablestartposition = false;

private:
    friend struct RecordFields; // the stored members are listed in its field table

    int retract_position = 0;
    double retract_distance = 0.0;
    double retract_z = 0.0;
};
