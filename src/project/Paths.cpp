/*
 * Creates, reads, writes, copies and destroys the base part of an operation record, together with
 * the tools it owns. Both fromJson() overloads and readFound() end in readValues(), which picks
 * values by their StoredKey position, so the enumeration and storedKeyNames() must keep one order.
 * toJson() and writeJson() put out the same keys and have to change together. Copying has two
 * stages: the copy constructor takes the parameters, then clone() adds the results and unstored
 * values through completeClone(). The pass tools are a snapshot of the tools, renewed when the
 * mesh map is set or read.
 */
#include "Paths.h"

#include "internal/FieldTable.h"
#include "internal/JsonLists.h"
#include "internal/ProjectKeys.h"
#include "internal/RecordId.h"

#include "ProjectManager.h"
#include "Tool.h"
#include "internal/RecordJson.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLatin1String>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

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
    // JSON member names are text, so the integer key is written in decimal: key 2 becomes the
    // member "2" and comes back through toInt() in meshUuidMapFromJson().
    for (const auto &[key, meshes] : map)
        obj.insert(QString::number(key), JsonLists::utf8ToJson(meshes));
    return obj;
}

template <typename Value>
std::map<int, std::vector<std::string>> meshUuidMapFromJson(const Value &value)
{
    std::map<int, std::vector<std::string>> map;
    // A value that is no object gives no members and so an empty map; a member that is not an
    // array is passed over without disturbing the others.
    RecordJson::forEachMember(value.toObject(), [&](const QString &key, const auto &member) {
        if (!member.isArray())
            return;
        // A name that is not a decimal number gives key 0; a later member
        // with the same key wins.
        map[key.toInt(nullptr, 10)] = JsonLists::utf8FromJson(member);
    });
    return map;
}

} // namespace

Paths::Paths(int typeCode) : id(toUtf8(newRecordId())), type(typeCode) {}

// The id stays empty until readValues() fills it.
Paths::Paths(int typeCode, ToBeRead) : type(typeCode) {}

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
        // The destructor does not run for an object whose constructor threw, so the tools copied
        // so far have to be deleted here.
        clearTools();
        throw;
    }
}

Paths::~Paths()
{
    // Freed with its project, its face or its scheme item: never left as the current record.
    ProjectManager::forgetPath(this);
    // The records in lstRestMachiningPaths are not owned and are left alone.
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
    obj.insert(ProjectKeys::id, fromUtf8(id));
    obj.insert(ProjectKeys::type, type);
    obj.insert(ProjectKeys::pathName, pathName);
    obj.insert(ProjectKeys::showstate, showstate);
    obj.insert(ProjectKeys::depth, m_depth.toJson());
    obj.insert(ProjectKeys::safe, safe.toJson());
    obj.insert(ProjectKeys::tools, toolArray);
    obj.insert(ProjectKeys::selectedmeshes, JsonLists::utf8ToJson(selectedmeshes));
    obj.insert(ProjectKeys::nSelectObjCount, nSelectObjCount);
    obj.insert(ProjectKeys::emPathState, emPathState);
    obj.insert(ProjectKeys::dPathAngle, dPathAngle);
    obj.insert(ProjectKeys::processingTime, processingTime);
    obj.insert(ProjectKeys::gcodemeshuuidmap, meshUuidMapToJson(gcodemeshuuidmap));
    obj.insert(ProjectKeys::stepmesh_face_selection_map,
               faceSelectionMapToJson(stepmesh_face_selection_map));
    return obj;
}

void Paths::writeJson(RecordJson::ObjectWriter &out) const
{
    // The array sits one level inside the record, hence the depth of out plus one.
    RecordJson::ArrayWriter toolArray(out.depth() + 1);
    for (const Tool *tool : tools) {
        if (tool)
            toolArray.appendRecord(*tool);
    }

    out.insert(ProjectKeys::id, fromUtf8(id));
    out.insert(ProjectKeys::type, type);
    out.insert(ProjectKeys::pathName, pathName);
    out.insert(ProjectKeys::showstate, showstate);
    FieldTable::putValue(out, ProjectKeys::depth, m_depth);
    FieldTable::putValue(out, ProjectKeys::safe, safe);
    out.insert(ProjectKeys::tools, std::move(toolArray));
    out.insert(ProjectKeys::selectedmeshes, JsonLists::utf8ToJson(selectedmeshes));
    out.insert(ProjectKeys::nSelectObjCount, nSelectObjCount);
    out.insert(ProjectKeys::emPathState, emPathState);
    out.insert(ProjectKeys::dPathAngle, dPathAngle);
    out.insert(ProjectKeys::processingTime, processingTime);
    out.insert(ProjectKeys::gcodemeshuuidmap, meshUuidMapToJson(gcodemeshuuidmap));
    out.insert(ProjectKeys::stepmesh_face_selection_map,
               faceSelectionMapToJson(stepmesh_face_selection_map));
}

namespace {

// The keys Paths reads, in the order of StoredKey.
enum StoredKey {
    // The enumerators index the found values. A new key goes before kStoredKeys, at the same place
    // here and in storedKeyNames().
    Id,
    Type,
    PathName,
    Showstate,
    Depth,
    Safe,
    Tools,
    Selectedmeshes,
    NSelectObjCount,
    EmPathState,
    DPathAngle,
    ProcessingTime,
    Gcodemeshuuidmap,
    FaceSelection,
    kStoredKeys
};

} // namespace

const std::vector<QLatin1String> &Paths::storedKeyNames()
{
    namespace Key = ProjectKeys;
    static const std::vector<QLatin1String> names(
        {Key::id, Key::type, Key::pathName, Key::showstate, Key::depth, Key::safe, Key::tools,
         Key::selectedmeshes, Key::nSelectObjCount, Key::emPathState, Key::dPathAngle,
         Key::processingTime, Key::gcodemeshuuidmap, Key::stepmesh_face_selection_map});
    // This compares the counts alone, and in debug builds; two names in swapped places would pass
    // and fill each other's fields.
    Q_ASSERT(names.size() == std::size_t(kStoredKeys));
    return names;
}

template <typename JsonObject> void Paths::readJson(const JsonObject &obj)
{
    // The key set is built on the first call for each JSON type and reused for later records.
    static const RecordJson::KeySet keys(storedKeyNames());
    readValues(RecordJson::Found<JsonObject, kStoredKeys>(obj, keys));
}

// The pointer carries no length: the caller must supply kStoredKeys values in the order of
// storedKeyNames().
void Paths::readFound(const RecordJson::Value *found)
{
    readValues(found);
}

template <typename Values> void Paths::readValues(const Values &found)
{
    id = RecordJson::utf8Text(found[Id]);
    type = found[Type].toInt();
    pathName = found[PathName].toString();
    showstate = found[Showstate].toBool();
    m_depth.fromJson(found[Depth].toObject());
    safe.fromJson(found[Safe].toObject());

    // Reading replaces the tools, so a record that is read a second time does not pile them up.
    clearTools();
    for (const auto &element : found[Tools].toArray()) {
        // The unique_ptr owns the tool until the list holds it. Released before append(), the tool
        // would leak if append() threw.
        auto tool = std::make_unique<Tool>(Tool::ToBeRead());
        tool->fromJson(element.toObject());
        tools.append(tool.get());
        tool.release();
    }

    selectedmeshes = JsonLists::utf8FromJson(found[Selectedmeshes]);
    nSelectObjCount = found[NSelectObjCount].toInt();
    emPathState = found[EmPathState].toInt();
    // Missing values read as 0.0, not as the constructor's -1 and 3120.
    dPathAngle = found[DPathAngle].toDouble();
    processingTime = found[ProcessingTime].toDouble();
    gcodemeshuuidmap = meshUuidMapFromJson(found[Gcodemeshuuidmap]);
    // This has to follow both the tools and the mesh map, as it reads the two of them.
    keepPassTools();
    stepmesh_face_selection_map = faceSelectionMapFromJson(found[FaceSelection]);
}

void Paths::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Paths::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}

void Paths::hook() {}

std::unique_ptr<Paths> Paths::clone() const
{
    // Member copies, not a JSON round trip: the file leaves out tool pictures
    // and material rows and the records' working values.
    std::unique_ptr<Paths> copy = duplicate();
    copy->completeClone(*this);
    return copy;
}

void Paths::completeClone(const Paths &source)
{
    emPathState = source.emPathState;
    dPathAngle = source.dPathAngle;
    processingTime = source.processingTime;
    gcodemeshuuidmap = source.gcodemeshuuidmap;
    // Copied rather than rebuilt with keepPassTools(): the source's tools may have been edited
    // since its passes were made, and the snapshot must still show the earlier state.
    m_passTools = source.m_passTools;
    supportNamesText = source.supportNamesText;
    bLoadedFromConfigure = source.bLoadedFromConfigure;
    bRestMachining = source.bRestMachining;
    lstRestMachiningPaths = source.lstRestMachiningPaths;
}

void Paths::addTool(Tool *tool)
{
    if (tool)
        tools.append(tool);
}

void Paths::clearTools()
{
    // Most records hold one tool: nothing to sort, and no list to build as a project goes.
    if (tools.size() <= 1) {
        Tool *only = tools.isEmpty() ? nullptr : tools.first();
        // The list is emptied before the delete, so it never holds a pointer to a freed tool.
        tools.clear();
        delete only;
        return;
    }
    // The same tool may have been handed in twice; delete it once. Records hold a tool or
    // two, so a sorted list spares building a set for each.
    std::vector<Tool *> owned(tools.cbegin(), tools.cend());
    tools.clear();
    // std::unique drops only neighbouring equals, so the pointers are sorted first: a, b, a
    // becomes a, a, b and then a, b. A null entry does no harm, as deleting null does nothing.
    std::sort(owned.begin(), owned.end());
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    for (Tool *tool : owned)
        delete tool;
}

void Paths::setGcodeMeshUuidMap(const std::map<int, std::vector<std::string>> &value)
{
    if (&value != &gcodemeshuuidmap)
        gcodemeshuuidmap = value;
    // Runs even when the record is handed its own map, which renews the snapshot from the current
    // tools.
    keepPassTools();
}

// Copies the tools by value, so later edits to them do not reach the snapshot. With two tools and
// a map of one entry it keeps two copies; with an empty map it keeps none.
void Paths::keepPassTools()
{
    m_passTools.clear();
    if (gcodemeshuuidmap.empty())
        return;
    for (const Tool *tool : tools)
        if (tool)
            m_passTools.push_back(*tool);
}

void Paths::setPassToolNumber(std::size_t index, int number)
{
    // The index counts non-null tools: for the list A, null, B, tool B is index 1 here though it
    // is index 2 in tools. An index past the end is ignored.
    if (index < m_passTools.size())
        m_passTools[index].setToolNumber(number);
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
    // Null tools were skipped above, so a list holding nothing but nulls also gives empty text
    // instead of "[T]".
    if (numbers.isEmpty())
        return {};
    return QStringLiteral("[T") + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
}
