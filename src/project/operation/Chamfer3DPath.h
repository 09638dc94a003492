#pragma once

#include "../Paths.h"

#include <QJsonObject>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// 3D chamfer (type code 14): bevels model edges, either along a chamfer face the
// model already has or on a flat (sharp) edge. Lengths in mm; mesh ids UTF-8.
class Chamfer3DPath : public Paths
{
public:
    Chamfer3DPath();
    explicit Chamfer3DPath(ToBeRead);
    // Base copy rules (no generation results); every chamfer value and the
    // working name lists are kept, but the copy has not been applied from the
    // dialog yet.
    Chamfer3DPath(const Chamfer3DPath &other);

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // Missing or mistyped keys read as 0, 0.0, false or an empty list (so
    // "alreadyChamfer" absent gives false). chooseType, appliedFromDialog and
    // sceneNameLists are not stored and stay as they are.
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    std::unique_ptr<Paths> duplicate() const override
    {
        return std::make_unique<Chamfer3DPath>(*this);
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
    // Contour meshes generated from the choice.
    std::vector<std::string> getContourMeshIds() const { return lstContourMeshID; }
    void setContourMeshIds(const std::vector<std::string> &value);
    // Meshes of the chosen objects.
    std::vector<std::string> getModelMeshIds() const { return lstModelMeshID; }
    void setModelMeshIds(const std::vector<std::string> &value);
    int getModelObjCount() const { return nModelObjCount; }
    void setModelObjCount(const int &value) { nModelObjCount = value; }
    // 0 process the chamfer face, 1 chamfer a flat edge.
    int getChooseType() const { return chooseType; }
    void setChooseType(const int &value) { chooseType = value; }

    double chamferTipOffset = 0.0;
    // The model already has the chamfer face (rather than a flat edge to chamfer).
    bool alreadyChamfer = true;
    // Clearance handed to the 3D chamfer generator.
    double chamferClearance = 0.0;
    // The chooser's first mode (whole object or chamfer face) is active.
    bool selectModel = false;
    // Set while the 3D chamfer dialog has applied this record; not stored.
    bool appliedFromDialog = false;
    // Working lists of scene mesh names used by the 3D chamfer dialog; not stored.
    std::array<std::vector<std::string>, 4> sceneNameLists;

protected:
    // A clone keeps the applied flag too.
    void completeClone(const Paths &source) override;

private:
    friend struct RecordFields; // the stored members are listed in its field table

    int contourPosition = 0;
    int workDirection = 0;
    int pathOrder = 0;
    bool bEnableStartPosition = false;
    std::vector<std::string> lstContourMeshID;
    std::vector<std::string> lstModelMeshID;
    int nModelObjCount = 0;
    int chooseType = 0;
};
