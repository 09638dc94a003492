#pragma once

#include "../Paths.h"

#include <QJsonObject>

#include <memory>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// V-tool operation (type code 16): one V-shaped tool cuts along the chosen
// vectors in passes of stepDepth. Lengths in mm.
class VToolPath : public Paths
{
public:
    VToolPath();
    explicit VToolPath(ToBeRead);
    // Base copy rules (no generation results); every V-tool value is kept.
    VToolPath(const VToolPath &other) = default;

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // Missing or mistyped keys read as 0, 0.0 or false. The record stays of
    // type 16 whatever code the object carries.
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    std::unique_ptr<Paths> duplicate() const override { return std::make_unique<VToolPath>(*this); }

    double getStepDepth() const { return stepDepth; }
    void setStepDepth(double value) { stepDepth = value; }
    // 0 conventional, 1 climb.
    int getPathDirection() const { return path_direction; }
    void setPathDirection(const int &value) { path_direction = value; }
    double getPositionOffset() const { return position_offset; }
    void setPositionOffset(double value) { position_offset = value; }
    // 0 automatic, 1 order of selection, 2 inside out, 3 outside in.
    int getPathOrder() const { return pathOrder; }
    void setPathOrder(const int &value) { pathOrder = value; }
    bool getEnableStartPosition() const { return enablestartposition; }
    void setEnableStartPosition(bool value) { enablestartposition = value; }

private:
    friend struct RecordFields; // the stored members are listed in its field table

    double stepDepth = 0.0;
    int path_direction = 0;
    double position_offset = 0.0;
    int pathOrder = 0;
    bool enablestartposition = false;
};
