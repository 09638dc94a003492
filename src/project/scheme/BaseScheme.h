#pragma once

#include "../FaceSelection.h"
#include "../Tool.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// minCornerRadius / minLineSpacing before the tool recommendation has a value.
inline constexpr float kSchemeNoValue = -1.0f;

namespace SchemeJson {
// A JSON key as a compile-time QLatin1String; Qt 5's const char * constructor
// is not constexpr with every compiler.
template <std::size_t N> constexpr QLatin1String key(const char (&text)[N])
{
    return QLatin1String(text, static_cast<int>(N - 1));
}
} // namespace SchemeJson

// JSON keys of the common record part, reused by records that store the same
// values (the 3D milling records write their own face map under this key).
namespace SchemeKeys {
inline constexpr QLatin1String kNSelectObjCount = SchemeJson::key("nSelectObjCount");
inline constexpr QLatin1String kLstSelectMashID = SchemeJson::key("lstSelectMashID");
inline constexpr QLatin1String kStepmeshFaceSelectionMap =
    SchemeJson::key("stepmesh_face_selection_map");
inline constexpr QLatin1String kLstTools = SchemeJson::key("lstTools");
} // namespace SchemeKeys

// What the user chose for one operation of a machining scheme: objects,
// picked faces and tools. Lengths in mm.
struct BaseScheme
{
    int nSelectObjCount = 0;
    std::vector<std::string> lstSelectMashID; // chosen meshes, in the order of choice
    FaceSelectionMap stepmesh_face_selection_map;
    QList<Tool> lstTools;

    QJsonObject toJson() const;
    // Replaces every field; lists and the map are emptied first.
    void fromJson(const QJsonObject &obj);
};

// Reading and writing helpers shared by the scheme records and groups. All
// readers are lenient: mistyped values read as empty, 0 or false.
namespace SchemeJson {

std::string toUtf8(const QString &text);
QString fromUtf8(const std::string &text);

// Array of strings; a non-string element reads as empty text.
std::vector<std::string> readStringList(const QJsonValue &value);
QJsonArray writeStringList(const std::vector<std::string> &list);

// A fresh tool filled by Tool::fromJson; a non-object reads as {}.
Tool readTool(const QJsonValue &value);
QList<Tool> readToolList(const QJsonValue &value);
QJsonArray writeToolList(const QList<Tool> &tools);

// Single-precision measure: kSchemeNoValue when the key is absent, otherwise
// the value as a number (0 when mistyped).
float readMeasure(const QJsonObject &obj, QLatin1String key);

// Array of record objects, each read into a fresh Record, in array order.
template <typename Record> std::vector<Record> readRecordList(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    std::vector<Record> records;
    records.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue &element : array) {
        Record record;
        record.fromJson(element.toObject());
        records.push_back(std::move(record));
    }
    return records;
}

template <typename Record> QJsonArray writeRecordList(const std::vector<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJson());
    return array;
}

} // namespace SchemeJson
