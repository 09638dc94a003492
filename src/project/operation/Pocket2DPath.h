#pragma once

#include "../Paths.h"
#include "PathRamping.h"

#include <QJsonObject>

#include <memory>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// 2D pocket (type 0): clears the inside of the chosen closed 2D shapes down
// to the record's depth. Lengths in mm, angles in degrees.
class Pocket2DPath : public Paths
{
public:
    Pocket2DPath();
    explicit Pocket2DPath(ToBeRead);
    Pocket2DPath(const Pocket2DPath &other) = default;
    Pocket2DPath &operator=(const Pocket2DPath &) = delete;
    ~Pocket2DPath() override = default;

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    void hook() override {}
    std::unique_ptr<Paths> duplicate() const override
    {
        return std::make_unique<Pocket2DPath>(*this);
    }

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
    // Ramp entry of the clearing passes.
    PathRamping getRamping() const { return Ramping_clear; }
    void setRamping(const PathRamping &value) { Ramping_clear = value; }
    // Start at the start point of the safe position.
    bool getEnableStartPosition() const { return enablestartposition; }
    void setEnableStartPosition(bool value) { enablestartposition = value; }

    // Offset strategy only: one spiral pass (true) or separate rings (false).
    bool spiral = false;

private:
    friend struct RecordFields; // the stored members are listed in its field table

    int path_direction = 0;
    int pocket_strategy = 0;
    int direction = 0;
    double parallel_angle = 0.0;
    double position_offset = 0.0;
    int pathOrder = 0;
    PathRamping Ramping_clear;
    bool enablestartposition = false;
};
