#pragma once

#include "../FaceSelection.h"
#include "../Tool.h"

#include <QJsonObject>
#include <QList>

#include <string>
#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// minCornerRadius / minLineSpacing before the tool recommendation has a value.
inline constexpr float kSchemeNoValue = -1.0f;

// What the user chose for one operation of a machining scheme: objects,
// picked faces and tools. Lengths in mm.
struct BaseScheme
{
    int nSelectObjCount = 0;
    std::vector<std::string> lstSelectMashID; // chosen meshes, in the order of choice
    FaceSelectionMap stepmesh_face_selection_map;
    QList<Tool> lstTools;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Replaces every field; lists and the map are emptied first.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
};
