#pragma once

#include "../Paths.h"

#include <QJsonObject>

#include <memory>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// 2D chamfer (type code 13): bevels along 2D vectors with a V-bit or engraving
// tool. Lengths in mm.
class Chamfer2DPath : public Paths
{
public:
    Chamfer2DPath();
    explicit Chamfer2DPath(ToBeRead);
    // Base copy rules (no generation results); every chamfer value is kept.
    Chamfer2DPath(const Chamfer2DPath &other) = default;

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // Missing or mistyped keys read as 0, 0.0 or false (so "groupid" absent gives 0).
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    std::unique_ptr<Paths> duplicate() const override
    {
        return std::make_unique<Chamfer2DPath>(*this);
    }

    // 0 outside the edge, 1 inside.
    int getContourPosition() const { return contourPosition; }
    void setContourPosition(const int &value) { contourPosition = value; }
    // 0 conventional, 1 climb.
    int getWorkDirection() const { return workDirection; }
    void setWorkDirection(const int &value) { workDirection = value; }
    // 0 automatic, 1 order of selection, 2 inside out, 3 outside in.
    int getPathOrder() const { return pathOrder; }
    void setPathOrder(const int &value) { pathOrder = value; }
    bool getEnableStartPosition() const { return bEnableStartPosition; }
    void setEnableStartPosition(const bool &value) { bEnableStartPosition = value; }

    // How far the tool tip goes below the chamfer; the job builder adds it to
    // the depths.
    double chamferTipOffset = 0.0;
    int groupid = -1;

private:
    friend struct RecordFields; // the stored members are listed in its field table

    int contourPosition = 0;
    int workDirection = 0;
    int pathOrder = 0;
    bool bEnableStartPosition = false;
};
