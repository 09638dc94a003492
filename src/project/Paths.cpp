#include "Paths.h"

#include "internal/JsonLists.h"

#include "Tool.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLatin1String>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <typeinfo>
#include <utility>

namespace {

const QLatin1String kKeyId("id");
const QLatin1String kKeyType("type");
const QLatin1String kKeyPathName("pathName");
const QLatin1String kKeyShowState("showstate");
const QLatin1String kKeyDepth("depth");
const QLatin1String kKeySafe("safe");
const QLatin1String kKeyTools("tools");
const QLatin1String kKeySelectedMeshes("selectedmeshes");
const QLatin1String kKeySelectObjCount("nSelectObjCount");
const QLatin1String kKeyPathState("emPathState");
const QLatin1String kKeyPathAngle("dPathAngle");
const QLatin1String kKeyProcessingTime("processingTime");
const QLatin1String kKeyGcodeMeshUuidMap("gcodemeshuuidmap");
const QLatin1String kKeyFaceSelectionMap("stepmesh_face_selection_map");

std::string toUtf8(const QString &text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

QJsonObject meshUuidMapToJson(const std::map<int, std::vector<std::string>> &map)
{
    QJsonObject obj;
    for (const auto &[key, meshes] : map)
        obj.insert(QString::number(key), JsonLists::utf8ToJson(meshes));
    return obj;
}

std::map<int, std::vector<std::string>> meshUuidMapFromJson(const QJsonValue &value)
{
    std::map<int, std::vector<std::string>> map;
    const QJsonObject obj = value.toObject();
    for (auto it = obj.constBegin(); it != obj.constEnd(); ++it) {
        if (!it.value().isArray())
            continue;
        // A name that is not a decimal number gives key 0; a later member
        // with the same key wins.
        map[it.key().toInt(nullptr, 10)] = JsonLists::utf8FromJson(it.value());
    }
    return map;
}

} // namespace

Paths::Paths(int typeCode) : id(toUtf8(QUuid::createUuid().toString())), type(typeCode) {}

Paths::Paths(const Paths &other)
    : id(other.id), pathName(other.pathName), type(other.type), showstate(other.showstate),
      m_depth(other.m_depth), safe(other.safe), selectedmeshes(other.selectedmeshes),
      nSelectObjCount(other.nSelectObjCount),
      stepmesh_face_selection_map(other.stepmesh_face_selection_map)
{
    // Each copy is owned by the list as soon as it exists, so a throw part-way
    // leaves nothing behind that the destructor would miss.
    try {
        for (const Tool *tool : other.tools) {
            if (tool)
                tools.append(new Tool(*tool));
        }
    } catch (...) {
        clearTools();
        throw;
    }
}

Paths::~Paths()
{
    clearTools();
}

QJsonObject Paths::toJson() const
{
    QJsonArray toolArray;
    for (const Tool *tool : tools) {
        if (tool)
            toolArray.append(tool->toJson());
    }

    QJsonObject obj;
    obj.insert(kKeyId, fromUtf8(id));
    obj.insert(kKeyType, type);
    obj.insert(kKeyPathName, pathName);
    obj.insert(kKeyShowState, showstate);
    obj.insert(kKeyDepth, m_depth.toJson());
    obj.insert(kKeySafe, safe.toJson());
    obj.insert(kKeyTools, toolArray);
    obj.insert(kKeySelectedMeshes, JsonLists::utf8ToJson(selectedmeshes));
    obj.insert(kKeySelectObjCount, nSelectObjCount);
    obj.insert(kKeyPathState, emPathState);
    obj.insert(kKeyPathAngle, dPathAngle);
    obj.insert(kKeyProcessingTime, processingTime);
    obj.insert(kKeyGcodeMeshUuidMap, meshUuidMapToJson(gcodemeshuuidmap));
    obj.insert(kKeyFaceSelectionMap, faceSelectionMapToJson(stepmesh_face_selection_map));
    return obj;
}

void Paths::fromJson(const QJsonObject &obj)
{
    id = toUtf8(obj.value(kKeyId).toString());
    type = obj.value(kKeyType).toInt();
    pathName = obj.value(kKeyPathName).toString();
    showstate = obj.value(kKeyShowState).toBool();
    m_depth.fromJson(obj.value(kKeyDepth).toObject());
    safe.fromJson(obj.value(kKeySafe).toObject());

    clearTools();
    for (const QJsonValue &element : obj.value(kKeyTools).toArray()) {
        auto tool = std::make_unique<Tool>();
        tool->fromJson(element.toObject());
        tools.append(tool.get());
        tool.release();
    }

    selectedmeshes = JsonLists::utf8FromJson(obj.value(kKeySelectedMeshes));
    nSelectObjCount = obj.value(kKeySelectObjCount).toInt();
    emPathState = obj.value(kKeyPathState).toInt();
    // Missing values read as 0.0, not as the constructor's -1 and 3120.
    dPathAngle = obj.value(kKeyPathAngle).toDouble();
    processingTime = obj.value(kKeyProcessingTime).toDouble();
    gcodemeshuuidmap = meshUuidMapFromJson(obj.value(kKeyGcodeMeshUuidMap));
    stepmesh_face_selection_map = faceSelectionMapFromJson(obj.value(kKeyFaceSelectionMap));
}

void Paths::hook() {}

std::unique_ptr<Paths> Paths::clone() const
{
    const QJsonObject stored = toJson();
    std::unique_ptr<Paths> copy = createFromJson(stored);
    // A record whose type code names no class, or another class than its own
    // (setType() can do that), would be lost or change kind; copy it through
    // its own class instead.
    const Paths *made = copy.get();
    if (!made || typeid(*made) != typeid(*this)) {
        copy = duplicate();
        copy->fromJson(stored);
    }
    return copy;
}

void Paths::addTool(Tool *tool)
{
    if (tool)
        tools.append(tool);
}

void Paths::clearTools()
{
    // The same tool may have been handed in twice; delete it once.
    const QSet<Tool *> owned(tools.cbegin(), tools.cend());
    tools.clear();
    qDeleteAll(owned);
}

void Paths::setGcodeMeshUuidMap(const std::map<int, std::vector<std::string>> &value)
{
    if (&value != &gcodemeshuuidmap)
        gcodemeshuuidmap = value;
}

void Paths::setStepMeshFaceSelectionMap(const FaceSelectionMap &value)
{
    if (&value != &stepmesh_face_selection_map)
        stepmesh_face_selection_map = value;
}

QString Paths::formatToolNumbers() const
{
    QStringList numbers;
    for (const Tool *tool : tools) {
        if (tool)
            numbers.append(QString::number(tool->getToolNumber()));
    }
    if (numbers.isEmpty())
        return {};
    return QStringLiteral("[T") + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
}
