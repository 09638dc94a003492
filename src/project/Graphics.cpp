#include "Graphics.h"

#include "internal/ProjectKeys.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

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
    obj.insert(ProjectKeys::name, name);
    obj.insert(ProjectKeys::id, id);
    obj.insert(ProjectKeys::type, type);
    obj.insert(ProjectKeys::color, colorToJson(color));
    obj.insert(ProjectKeys::activeState, activeState);
    obj.insert(ProjectKeys::showState, showState);
    obj.insert(ProjectKeys::list_meshes_uuids, meshes);
    return obj;
}

void Graphics::fromJson(const QJsonObject &obj)
{
    name = obj.value(ProjectKeys::name).toString();
    id = obj.value(ProjectKeys::id).toInt();
    type = obj.value(ProjectKeys::type).toInt();
    color = colorFromJson(obj.value(ProjectKeys::color));
    activeState = obj.value(ProjectKeys::activeState).toBool();
    showState = obj.value(ProjectKeys::showState).toBool();
    list_meshes_uuids.clear();
    const QJsonArray meshes = obj.value(ProjectKeys::list_meshes_uuids).toArray();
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
