/*
 * Converts a face selection to and from a JSON object holding one index array per mesh. Both
 * public readers go through one template, so either JSON source gets the same filtering.
 */
#include "FaceSelection.h"

#include "internal/RecordJson.h"

#include <QJsonArray>
#include <QString>

#include <utility>

QJsonObject faceSelectionMapToJson(const FaceSelectionMap &map)
{
    QJsonObject obj;
    for (const auto &[mesh, faces] : map) {
        QJsonArray array;
        for (const int face : faces) {
            if (face > 0)
                array.append(face);
        }
        obj.insert(QString::fromStdString(mesh), array);
    }
    return obj;
}

namespace {

// Order and repeats are kept: [3, 0, 2.5, 3] gives {3, 3}. A QJsonValue that is not an object
// converts to an empty one and so gives an empty map.
template <typename Value> FaceSelectionMap mapFromJson(const Value &value)
{
    FaceSelectionMap map;
    RecordJson::forEachMember(value.toObject(), [&](const QString &key, const auto &member) {
        if (!member.isArray())
            return;
        std::vector<int> faces;
        for (const auto &element : member.toArray()) {
            // A fractional or non-numeric index reads as 0 and is dropped.
            const int face = element.toInt();
            if (face > 0)
                faces.push_back(face);
        }
        // Skipping empty lists means a mesh written with an empty array is gone after reading
        // back.
        if (!faces.empty())
            map[key.toStdString()] = std::move(faces);
    });
    return map;
}

} // namespace

FaceSelectionMap faceSelectionMapFromJson(const QJsonValue &value)
{
    return mapFromJson(value);
}

FaceSelectionMap faceSelectionMapFromJson(const RecordJson::Value &value)
{
    return mapFromJson(value);
}
