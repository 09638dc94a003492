#pragma once

#include "../Paths.h"
#include "PathRamping.h"

#include <QJsonObject>
#include <QList>

#include <memory>
#include <utility>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// 3D relief (type 6): carves a model's surface from above with one or more
// tools. Entry i of the allowance and finishing lists belongs to tool i. The
// rest-machining choice lives in the base record and is not stored. Lengths
// in mm, angles in degrees.
class Relief3DPath : public Paths
{
public:
    Relief3DPath();
    explicit Relief3DPath(ToBeRead);
    Relief3DPath(const Relief3DPath &other) = default;
    Relief3DPath &operator=(const Relief3DPath &) = delete;
    ~Relief3DPath() override = default;

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    void hook() override {}
    std::unique_ptr<Paths> duplicate() const override
    {
        return std::make_unique<Relief3DPath>(*this);
    }

    // Bottom allowance per tool.
    QList<double> getMachiningAllowance() const { return machining_allowance; }
    void setMachiningAllowance(QList<double> value) { machining_allowance = std::move(value); }
    // Side allowance per tool.
    QList<double> getSideAllowance() const { return lstSideAllowance; }
    void setSideAllowance(QList<double> value) { lstSideAllowance = std::move(value); }
    // Per tool: cut to the full depth in one pass.
    QList<bool> getFinishing() const { return finishing; }
    void setFinishing(QList<bool> value) { finishing = std::move(value); }
    // 0 model boundary, 1 material boundary, 2 selected vectors.
    int getBounding() const { return bounding; }
    void setBounding(int value) { bounding = value; }
    float getBoundOffset() const { return bound_offset; }
    void setBoundOffset(float value) { bound_offset = value; }
    // 0 offset passes, 1 parallel passes.
    int getPocketStrategy() const { return pocket_strategy; }
    void setPocketStrategy(int value) { pocket_strategy = value; }
    // Parallel: 0 front to back, 1 back to front; offset: 2 inside out, 3 outside in.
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
    // Carving passes: 0 horizontal, 1 vertical.
    int getReliefDirection() const { return reliefdirection; }
    void setReliefDirection(int value) { reliefdirection = value; }
    // Start at the start point of the safe position.
    bool getEnableStartPosition() const { return enablestartposition; }
    void setEnableStartPosition(bool value) { enablestartposition = value; }

private:
    friend struct RecordFields; // the stored members are listed in its field table

    QList<double> machining_allowance;
    QList<double> lstSideAllowance;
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
};
