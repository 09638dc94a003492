#pragma once

#include "BaseScheme.h"

#include <QString>

#include <string>
#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Scheme record of a 3D chamfer (operation type 14). The flags that start
// true read as false when a stored record lacks their keys.
struct Chamfer3DScheme : BaseScheme
{
    int nModelObjCount = 0;
    int nChooseType = 0; // chooser kind, codes of the 3D chamfer operation record
    bool selectModel = true;
    bool alreadyChamfer = true;
    std::vector<std::string> lstModelMeshID;
    std::vector<std::string> lstContourMeshID;
    // Faces chosen for this operation; hides the inherited map, see Pocket3DScheme.
    FaceSelectionMap stepmesh_face_selection_map;
    bool bChamferDir = true; // true inside, false outside
    QString cutterID;        // Tool id of the chamfer tool

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
};
