#pragma once

#include "PathRamping.h"
#include "../Paths.h"

#include <QJsonObject>
#include <QList>

#include <memory>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Stage parameters of a rotary V relief (type 15, told apart from the
// four-axis job by its "pocket_strategy" key): per-stage allowances and
// finishing flags, strategy, limit boundary and clearing ramp. Lengths in mm,
// angles in degrees.
class RotationVReliefPath : public Paths
{
public:
    RotationVReliefPath();
    explicit RotationVReliefPath(ToBeRead);
    // Parameters, the spare value included, are copied; generation results are not.
    RotationVReliefPath(const RotationVReliefPath &other) = default;
    RotationVReliefPath &operator=(const RotationVReliefPath &) = delete;
    ~RotationVReliefPath() override = default;

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // Lists are replaced; missing scalar keys read as 0, 0.0 or false.
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    void hook() override {}
    std::unique_ptr<Paths> duplicate() const override;

    // One entry per stage.
    QList<double> getMachiningAllowance() const { return machining_allowance; }
    void setMachiningAllowance(const QList<double> &value) { machining_allowance = value; }
    // Per stage: cut to the full depth in one pass.
    QList<bool> getFinishing() const { return finishing; }
    void setFinishing(const QList<bool> &value) { finishing = value; }
    // 0 model boundary, 1 material boundary, 2 selected vectors.
    int getBounding() const { return bounding; }
    void setBounding(int value) { bounding = value; }
    float getBoundOffset() const { return bound_offset; }
    void setBoundOffset(float value) { bound_offset = value; }
    // 0 offset passes, 1 parallel passes.
    int getPocketStrategy() const { return pocket_strategy; }
    void setPocketStrategy(int value) { pocket_strategy = value; }
    int getDirection() const { return direction; }
    void setDirection(int value) { direction = value; }
    double getParallelAngle() const { return parallel_angle; }
    void setParallelAngle(double value) { parallel_angle = value; }
    // 0 conventional, 1 climb.
    int getPathDirection() const { return path_direction; }
    void setPathDirection(int value) { path_direction = value; }
    // 0 inside, 1 outside, 2 on the line.
    int getToolContainment() const { return toolcontainment; }
    void setToolContainment(int value) { toolcontainment = value; }
    // Ramp entry of the clearing passes.
    PathRamping getRamping() const { return Ramping_clear; }
    void setRamping(const PathRamping &value) { Ramping_clear = value; }
    // 0 horizontal, 1 vertical.
    int getReliefDirection() const { return reliefdirection; }
    void setReliefDirection(int value) { reliefdirection = value; }
    bool getEnableStartPosition() const { return enablestartposition; }
    void setEnableStartPosition(bool value) { enablestartposition = value; }
    // Carried with the record, never stored.
    double getSpareValue() const { return dSpareValue; }
    void setSpareValue(double value) { dSpareValue = value; }

private:
    friend struct RecordFields; // the stored members are listed in its field table

    QList<double> machining_allowance;
    QList<bool> finishing;
    int bounding = 0;
    float bound_offset = 0.0f;
    int pocket_strategy = 0;
    int direction = 0;
    double parallel_angle = 0.0;
    int path_direction = 0;
    int toolcontainment = 0;
    PathRamping Ramping_clear;
    int reliefdirection = 0;
    bool enablestartposition = false;
    double dSpareValue = 0.0;
};
