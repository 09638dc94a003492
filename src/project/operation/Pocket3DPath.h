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

// 3D pocket (type 7): clears material from the chosen models with one or more
// tools in turn. Entry i of the allowance and finishing lists belongs to tool
// i; the record does not keep their lengths equal to the tool count. Lengths
// in mm, angles in degrees.
class Pocket3DPath : public Paths
{
public:
    Pocket3DPath();
    explicit Pocket3DPath(ToBeRead);
    Pocket3DPath(const Pocket3DPath &other) = default;
    Pocket3DPath &operator=(const Pocket3DPath &) = delete;
    ~Pocket3DPath() override = default;

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    void hook() override {}
    std::unique_ptr<Paths> duplicate() const override
    {
        return std::make_unique<Pocket3DPath>(*this);
    }

    // Start at the start point of the safe position.
    bool getEnableStartPosition() const { return enablestartpoition; }
    void setEnableStartPosition(bool value) { enablestartpoition = value; }
    // 0 conventional, 1 climb.
    int getPathDirection() const { return path_direction; }
    void setPathDirection(int value) { path_direction = value; }
    // 0 offset passes, 1 parallel passes.
    int getPocketStrategy() const { return pocket_strategy; }
    void setPocketStrategy(int value) { pocket_strategy = value; }
    // Parallel: 0 front to back, 1 back to front; offset: 2 inside out, 3 outside in.
    int getDirection() const { return direction; }
    void setDirection(int value) { direction = value; }
    double getParallelAngle() const { return parallel_angle; }
    void setParallelAngle(double value) { parallel_angle = value; }
    double getPositionOffset() const { return position_offset; }
    void setPositionOffset(double value) { position_offset = value; }
    // 0 automatic, 1 order of selection, 2 inside out, 3 outside in.
    int getPathOrder() const { return pathOrder; }
    void setPathOrder(int value) { pathOrder = value; }
    // 0 inside, 1 outside, 2 on the line.
    int getToolContainment() const { return toolcontainment; }
    void setToolContainment(int value) { toolcontainment = value; }
    // Ramp entry of the clearing passes.
    PathRamping getRamping() const { return Ramping_clear; }
    void setRamping(const PathRamping &value) { Ramping_clear = value; }
    // Side allowance per tool.
    QList<float> getRadialAllowance() const { return radial_allowance; }
    void setRadialAllowance(QList<float> value) { radial_allowance = std::move(value); }
    // Bottom allowance per tool.
    QList<float> getAxialAllowance() const { return axial_allowance; }
    void setAxialAllowance(QList<float> value) { axial_allowance = std::move(value); }
    // Per tool: cut to the full depth in one pass.
    QList<bool> getFinishing() const { return finshing; }
    void setFinishing(QList<bool> value) { finshing = std::move(value); }

private:
    friend struct RecordFields; // the stored members are listed in its field table

    bool enablestartpoition = false;
    int path_direction = 0;
    int pocket_strategy = 0;
    int direction = 0;
    double parallel_angle = 0.0;
    double position_offset = 0.0;
    int pathOrder = 0;
    int toolcontainment = 0;
    PathRamping Ramping_clear;
    QList<float> radial_allowance;
    QList<float> axial_allowance;
    QList<bool> finshing;
};
