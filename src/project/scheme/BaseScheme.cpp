#include "BaseScheme.h"

#include "../internal/JsonLists.h"

QJsonObject BaseScheme::toJson() const
{
    QJsonObject obj;
    obj.insert(SchemeKeys::kNSelectObjCount, nSelectObjCount);
    obj.insert(SchemeKeys::kLstSelectMashID, SchemeJson::writeStringList(lstSelectMashID));
    obj.insert(SchemeKeys::kStepmeshFaceSelectionMap,
               faceSelectionMapToJson(stepmesh_face_selection_map));
    obj.insert(SchemeKeys::kLstTools, SchemeJson::writeToolList(lstTools));
    return obj;
}

void BaseScheme::fromJson(const QJsonObject &obj)
{
    nSelectObjCount = obj.value(SchemeKeys::kNSelectObjCount).toInt();
    lstSelectMashID = SchemeJson::readStringList(obj.value(SchemeKeys::kLstSelectMashID));
    stepmesh_face_selection_map =
        faceSelectionMapFromJson(obj.value(SchemeKeys::kStepmeshFaceSelectionMap));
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
    return JsonLists::utf8FromJson(value);
}

QJsonArray writeStringList(const std::vector<std::string> &list)
{
    return JsonLists::utf8ToJson(list);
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
