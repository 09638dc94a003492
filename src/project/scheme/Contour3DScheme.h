#pragma once

#include "BaseScheme.h"

#include <QString>

#include <string>
#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Scheme record of a 3D contour (operation type 8).
struct Contour3DScheme : BaseScheme
{
    int nModelObjCount = 0;
    int nChooseType = 0;     // chooser kind, codes of the 3D contour operation record
    bool selectModel = true; // false when a stored record lacks the key
    std::vector<std::string> lstModelMeshID;
    std::vector<std::string> lstContourMeshID;
    // Faces chosen for this operation; hides the inherited map, see Pocket3DScheme.
    FaceSelectionMap stepmesh_face_selection_map;
    double startDepth = 0.0;
    double endDepth = 0.0;
    bool bAddSupportTab = true; // leave holding tabs; false when a stored record lacks the key
    bool cutThrough = true;     // also true when a stored record lacks the key
    QString cutterID;           // Tool id of the contour tool

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
};
