#pragma once

#include "BaseScheme.h"

#include <QString>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Scheme record of a 3D pocket, roughing or finishing (operation type 7).
struct Pocket3DScheme : BaseScheme
{
    // Faces chosen for this operation. Hides the inherited map (reach that
    // one as BaseScheme::stepmesh_face_selection_map); both share one JSON
    // key, so only this map is stored and reading fills both.
    FaceSelectionMap stepmesh_face_selection_map;
    QString cutterID;          // Tool id of the main tool
    QString smallHoleCutterID; // Tool id for small holes; roughing only
    float minCornerRadius = kSchemeNoValue;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
};
