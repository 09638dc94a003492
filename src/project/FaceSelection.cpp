#include "FaceSelection.h"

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

FaceSelectionMap faceSelectionMapFromJson(const QJsonValue &value)
{
    FaceSelectionMap map;
    const QJsonObject obj = value.toObject();
    for (auto it = obj.constBegin(); it != obj.constEnd(); ++it) {
        if (!it.value().isArray())
            continue;
        std::vector<int> faces;
        for (const QJsonValue &element : it.value().toArray()) {
            // A fractional or non-numeric index reads as 0 and is dropped.
            const int face = element.toInt();
            if (face > 0)
                faces.push_back(face);
        }
        if (!faces.empty())
            map[it.key().toStdString()] = std::move(faces);
    }
    return map;
}
