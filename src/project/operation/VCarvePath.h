#pragma once

#include "PathRamping.h"
#include "../Paths.h"
#include "../Tool.h"

#include <QJsonObject>

#include <memory>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Parameters of a V-carve operation (type 5): the V-bit is the first tool,
// clearing tools may follow it. Lengths in mm, angles in degrees.
class VCarvePath : public Paths
{
public:
    VCarvePath();
    explicit VCarvePath(ToBeRead);
    // Parameters and the spare tool are copied; generation results are not.
    VCarvePath(const VCarvePath &other) = default;
    VCarvePath &operator=(const VCarvePath &) = delete;
    ~VCarvePath() override = default;

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // Missing keys read as false, 0 or 0.0; the spare tool is left alone.
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    void hook() override {}
    std::unique_ptr<Paths> duplicate() const override;

    // Offset passes 2 inside out, 3 outside in; parallel passes 0 front to
    // back, 1 back to front.
    int getDirection() const { return direction; }
    void setDirection(int value) { direction = value; }
    bool getEnableClear() const { return enableclear; }
    void setEnableClear(bool value) { enableclear = value; }
    // 0 conventional, 1 climb.
    int getPathDirection() const { return path_direction; }
    void setPathDirection(int value) { path_direction = value; }
    double getParallelAngle() const { return parallel_angle; }
    void setParallelAngle(double value) { parallel_angle = value; }
    // 0 automatic, else the order chosen in the dialog.
    int getPathOrder() const { return pathOrder; }
    void setPathOrder(int value) { pathOrder = value; }
    // 0 offset passes, 1 parallel passes.
    int getPocketStrategy() const { return pocket_strategy; }
    void setPocketStrategy(int value) { pocket_strategy = value; }
    double getPositionOffset() const { return position_offset; }
    void setPositionOffset(double value) { position_offset = value; }
    // Ramp entry of the clearing passes.
    PathRamping getRamping() const { return Ramping_clear; }
    void setRamping(const PathRamping &value) { Ramping_clear = value; }

    // Copied with the record but never stored.
    Tool spareTool;
    // Deepest cut of the V-bit: half its diameter over the tangent of half its angle.
    double maxDepth = 0.0;

private:
    friend struct RecordFields; // the stored members are listed in its field table

    PathRamping Ramping_clear;
    bool enableclear = false;
    int path_direction = 0;
    int pocket_strategy = 0;
    int direction = 0;
    double parallel_angle = 0.0;
    double position_offset = 0.0;
    int pathOrder = 0;
};
