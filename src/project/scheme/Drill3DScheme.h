#pragma once

#include "BaseScheme.h"

#include <QString>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Scheme record of 3D drilling (operation type 10).
struct Drill3DScheme : BaseScheme
{
    // Faces chosen for this operation; hides the inherited map, see Pocket3DScheme.
    FaceSelectionMap stepmesh_face_selection_map;
    bool sameDiameter = false; // object chooser's same-diameter option
    bool sameDepth = false;    // object chooser's same-depth option
    QString cutterID;          // Tool id of the drilling tool
    // Text of the item's processing-method choice when the record was made
    // ("Drilling" or "Milling", possibly translated).
    QString drillMethod;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
};
