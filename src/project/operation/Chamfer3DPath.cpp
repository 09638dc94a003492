/*
 * Stores and copies the 3D chamfer record. One field table serves both JSON writers and both
 * readers, with the base class's members written before the record's own. Copying is written by
 * hand because the dialog's applied flag is reset in a plain copy and carried over only by
 * completeClone.
 */
#include "operation/Chamfer3DPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Chamfer3DPath> RecordFields::fields<Chamfer3DPath>()
{
    using FieldTable::field;
    namespace Key = ProjectKeys;
    // A new member that is to be stored needs an entry here; without one it is silently left out
    // of the file.
    return FieldTable::join<Chamfer3DPath>({
        chamfer<Chamfer3DPath>(),
        {
            field<&Chamfer3DPath::alreadyChamfer>(Key::alreadyChamfer),
            field<&Chamfer3DPath::chamferClearance>(Key::chamferClearance),
        },
        modelChoice<Chamfer3DPath>(),
    });
}

Chamfer3DPath::Chamfer3DPath() : Paths(PathType::kChamfer3D) {}

Chamfer3DPath::Chamfer3DPath(ToBeRead read) : Paths(PathType::kChamfer3D, read) {}

// Each member is named, so a new one must be added here too, or copies get its default value
// without any warning. The applied flag is the one member not taken from the source.
Chamfer3DPath::Chamfer3DPath(const Chamfer3DPath &other)
    : Paths(other), chamferTipOffset(other.chamferTipOffset), alreadyChamfer(other.alreadyChamfer),
      chamferClearance(other.chamferClearance), selectModel(other.selectModel),
      appliedFromDialog(false), sceneNameLists(other.sceneNameLists),
      contourPosition(other.contourPosition), workDirection(other.workDirection),
      pathOrder(other.pathOrder), bEnableStartPosition(other.bEnableStartPosition),
      lstContourMeshID(other.lstContourMeshID), lstModelMeshID(other.lstModelMeshID),
      nModelObjCount(other.nModelObjCount), chooseType(other.chooseType)
{
}

void Chamfer3DPath::completeClone(const Paths &source)
{
    Paths::completeClone(source);
    // Restores the flag that the copy constructor cleared. The cast is unchecked, so the source
    // must really be a Chamfer3DPath.
    appliedFromDialog = static_cast<const Chamfer3DPath &>(source).appliedFromDialog;
}

void Chamfer3DPath::setContourMeshIds(const std::vector<std::string> &value)
{
    if (&value != &lstContourMeshID)
        lstContourMeshID = value;
}

void Chamfer3DPath::setModelMeshIds(const std::vector<std::string> &value)
{
    if (&value != &lstModelMeshID)
        lstModelMeshID = value;
}

QJsonObject Chamfer3DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Chamfer3DPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

// Instantiated only by the two overloads below, as its body is not visible to other source files.
template <typename JsonObject> void Chamfer3DPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void Chamfer3DPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Chamfer3DPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
