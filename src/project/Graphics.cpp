#include "Graphics.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

const QString kKeyId = QStringLiteral("id");
const QString kKeyName = QStringLiteral("name");
const QString kKeyType = QStringLiteral("type");
const QString kKeyColor = QStringLiteral("color");
const QString kKeyActiveState = QStringLiteral("activeState");
const QString kKeyShowState = QStringLiteral("showState");
const QString kKeyListMeshesUuids = QStringLiteral("list_meshes_uuids");

QColor colorFromJson(const QJsonValue &value)
{
    // Checked first so an unknown name gives an invalid colour without QColor's warning.
    const QString text = value.toString();
    return QColor::isValidColor(text) ? QColor(text) : QColor();
}

QJsonValue colorToJson(const QColor &color)
{
    // An invalid colour would otherwise be written as "#000000" and come back
    // as black; the empty text reads back as invalid.
    if (!color.isValid())
        return QString();
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

} // namespace

QJsonObject Graphics::toJson() const
{
    QJsonArray meshes;
    for (const std::string &uuid : list_meshes_uuids)
        meshes.append(QString::fromStdString(uuid));

    QJsonObject obj;
    obj.insert(kKeyName, name);
    obj.insert(kKeyId, id);
    obj.insert(kKeyType, type);
    obj.insert(kKeyColor, colorToJson(color));
    obj.insert(kKeyActiveState, activeState);
    obj.insert(kKeyShowState, showState);
    obj.insert(kKeyListMeshesUuids, meshes);
    return obj;
}

void Graphics::fromJson(const QJsonObject &obj)
{
    name = obj.value(kKeyName).toString();
    id = obj.value(kKeyId).toInt();
    type = obj.value(kKeyType).toInt();
    color = colorFromJson(obj.value(kKeyColor));
    activeState = obj.value(kKeyActiveState).toBool();
    showState = obj.value(kKeyShowState).toBool();
    list_meshes_uuids.clear();
    const QJsonArray meshes = obj.value(kKeyListMeshesUuids).toArray();
    for (const QJsonValue &mesh : meshes)
        list_meshes_uuids.push_back(mesh.toString().toUtf8().toStdString());
}

int Graphics::getId() const
{
    return id;
}

void Graphics::setId(int value)
{
    id = value;
}

QString Graphics::getName() const
{
    return name;
}

void Graphics::setName(const QString &value)
{
    name = value;
}

int Graphics::getType() const
{
    return type;
}

void Graphics::setType(const int &value)
{
    type = value;
}

QColor Graphics::getColor() const
{
    return color;
}

void Graphics::setColor(const QColor &value)
{
    color = value;
}

bool Graphics::getActiveState() const
{
    return activeState;
}

void Graphics::setActiveState(bool value)
{
    activeState = value;
}

bool Graphics::getShowState() const
{
    return showState;
}

void Graphics::setShowState(bool value)
{
    showState = value;
}

std::vector<std::string> Graphics::getListMeshesUuids() const
{
    return list_meshes_uuids;
}

void Graphics::setListMeshesUuids(std::vector<std::string> value)
{
    list_meshes_uuids = std::move(value);
}
