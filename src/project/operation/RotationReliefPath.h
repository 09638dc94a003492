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

// Rotary carving (type 11): carves a model's surface around the rotary axis
// with one or more tools. Entry i of the allowance and finishing lists belongs
// to tool i. Lengths in mm.
class RotationReliefPath : public Paths
{
public:
    RotationReliefPath();
    explicit RotationReliefPath(ToBeRead);
    RotationReliefPath(const RotationReliefPath &other) = default;
    RotationReliefPath &operator=(const RotationReliefPath &) = delete;
    ~RotationReliefPath() override = default;

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // bIsSquareStockShape changes only when the object holds its key; the
    // stock shape otherwise stays what the project's four-axis stock gave.
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    void hook() override {}
    std::unique_ptr<Paths> duplicate() const override
    {
        return std::make_unique<RotationReliefPath>(*this);
    }

    // Depth allowance per tool.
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
    // Ramp entry of the clearing passes.
    PathRamping getRamping() const { return Ramping_clear; }
    void setRamping(const PathRamping &value) { Ramping_clear = value; }
    // Carving passes: 0 horizontal, 1 vertical.
    int getReliefDirection() const { return reliefdirection; }
    void setReliefDirection(int value) { reliefdirection = value; }
    // The tailstock supports the free end of the bar.
    bool getHaveTailTop() const { return haveTailTop; }
    void setHaveTailTop(bool value) { haveTailTop = value; }
    // Start at the start point of the safe position.
    bool getEnableStartPosition() const { return enablestartposition; }
    void setEnableStartPosition(bool value) { enablestartposition = value; }
    // Square bar (true) or round bar (false) on the rotary axis.
    bool getIsSquareStockShape() const { return bIsSquareStockShape; }
    void setIsSquareStockShape(bool value) { bIsSquareStockShape = value; }

private:
    friend struct RecordFields; // the stored members are listed in its field table

    QList<double> machining_allowance;
    QList<double> lstSideAllowance;
    QList<bool> finishing;
    int bounding = 0;
    float bound_offset = 0.0f;
    PathRamping Ramping_clear;
    int reliefdirection = 0;
    bool haveTailTop = false;
    bool enablestartposition = false;
    bool bIsSquareStockShape = false;
};
