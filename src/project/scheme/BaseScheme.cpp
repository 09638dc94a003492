#include "BaseScheme.h"

QJsonObject BaseScheme::toJson() const
{
    QJsonObject obj;
    obj.insert(SchemeKeys::kNSelectObjCount, nSelectObjCount);
    obj.insert(SchemeKeys::kLstSelectMashID, SchemeJson::writeStringList(lstSelectMashID));
    obj.insert(SchemeKeys::kStepmeshFaceSelectionMap,
               SchemeJson::writeFaceSelectionMap(stepmesh_face_selection_map));
    obj.insert(SchemeKeys::kLstTools, SchemeJson::writeToolList(lstTools));
    return obj;
}

void BaseScheme::fromJson(const QJsonObject &obj)
{
    nSelectObjCount = obj.value(SchemeKeys::kNSelectObjCount).toInt();
    lstSelectMashID = SchemeJson::readStringList(obj.value(SchemeKeys::kLstSelectMashID));
    stepmesh_face_selection_map =
        SchemeJson::readFaceSelectionMap(obj.value(SchemeKeys::kStepmeshFaceSelectionMap));
    lstTools = SchemeJson::readToolList(obj.value(SchemeKeys::kLstTools));
}

namespace SchemeJson {

std::string toUtf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::vector<std::string> readStringList(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue &element : array)
        list.push_back(toUtf8(element.toString()));
    return list;
}

QJsonArray writeStringList(const std::vector<std::string> &list)
{
    QJsonArray array;
    for (const std::string &text : list)
        array.append(fromUtf8(text));
    return array;
}

FaceSelectionMap readFaceSelectionMap(const QJsonValue &value)
{
    FaceSelectionMap map;
    const QJsonObject obj = value.toObject();
    for (auto it = obj.constBegin(); it != obj.constEnd(); ++it) {
        if (!it.value().isArray())
            continue;
        std::vector<int> faces;
        for (const QJsonValue &element : it.value().toArray()) {
            const int face = element.toInt();
            if (face > 0)
                faces.push_back(face);
        }
        if (!faces.empty())
            map[toUtf8(it.key())] = std::move(faces);
    }
    return map;
}

QJsonObject writeFaceSelectionMap(const FaceSelectionMap &map)
{
    QJsonObject obj;
    for (const auto &[mesh, faces] : map) {
        QJsonArray array;
        for (const int face : faces) {
            if (face > 0)
                array.append(face);
        }
        obj.insert(fromUtf8(mesh), array);
    }
    return obj;
}

Tool readTool(const QJsonValue &value)
{
    Tool tool;
    tool.fromJson(value.toObject());
    return tool;
}

QList<Tool> readToolList(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    QList<Tool> tools;
    tools.reserve(array.size());
    for (const QJsonValue &element : array)
        tools.append(readTool(element));
    return tools;
}

QJsonArray writeToolList(const QList<Tool> &tools)
{
    QJsonArray array;
    for (const Tool &tool : tools)
        array.append(tool.toJson());
    return array;
}

float readMeasure(const QJsonObject &obj, QLatin1String key)
{
    if (!obj.contains(key))
        return kSchemeNoValue;
    return static_cast<float>(obj.value(key).toDouble());
}

} // namespace SchemeJson
