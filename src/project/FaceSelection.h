#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <map>
#include <string>
#include <vector>

namespace RecordJson {
class Value;
}

// Faces picked on each mesh: mesh identifier (UTF-8) to face indices. Face
// indices are 1-based; 0 means "no face" and is never stored.
using FaceSelectionMap = std::map<std::string, std::vector<int>>;

// JSON object of mesh id -> array of indices; indices of 0 or less are left out
// (an entry without positive indices is written as an empty array).
QJsonObject faceSelectionMapToJson(const FaceSelectionMap &map);
// Members that are not arrays, and members without a positive index, are skipped.
FaceSelectionMap faceSelectionMapFromJson(const QJsonValue &value);
FaceSelectionMap faceSelectionMapFromJson(const RecordJson::Value &value);
