/*
 * Stores and restores a coloured set of scene meshes. One field table pairs each stored member
 * with its JSON key, and the JSON methods in both directions go through RecordFields with that
 * table, so they cover the same members. The colour passes through its own text conversion, while
 * the accessors copy values in and out without checking them.
 */
#include "Graphics.h"

#include "internal/RecordFields.h"

namespace {

// A colour by name: "#rrggbb", or "#aarrggbb" when not opaque.
struct ColorName : FieldTable::Plain
{
    static constexpr bool kPlainWrite = false;
    static QJsonValue write(const QColor &color)
    {
        // An invalid colour would otherwise be written as "#000000" and come
        // back as black; the empty text reads back as invalid.
        if (!color.isValid())
            return QString();
        // Opaque red gives "#ff0000"; with alpha 128 it gives "#80ff0000", because the short form
        // would lose the alpha.
        return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    }
    static void read(const QJsonValue &value, QColor &color)
    {
        // Checked first so an unknown name gives an invalid colour without
        // QColor's warning.
        const QString text = value.toString();
        // Other names QColor knows pass too, so "red" is read and later written back as "#ff0000".
        color = QColor::isValidColor(text) ? QColor(text) : QColor();
    }
};

} // namespace

// A new member is neither saved nor loaded until it has an entry here.
template <> FieldTable::Fields<Graphics> RecordFields::fields<Graphics>()
{
    using R = Graphics;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&R::name>(Key::name),
        field<&R::id>(Key::id),
        field<&R::type>(Key::type),
        field<&R::color, ColorName>(Key::color),
        field<&R::activeState>(Key::activeState),
        field<&R::showState>(Key::showState),
        field<&R::list_meshes_uuids>(Key::list_meshes_uuids),
    };
}

QJsonObject Graphics::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void Graphics::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void Graphics::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void Graphics::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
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

// The caller gets its own copy, so changing the stored list takes a call to setListMeshesUuids.
std::vector<std::string> Graphics::getListMeshesUuids() const
{
    return list_meshes_uuids;
}

void Graphics::setListMeshesUuids(std::vector<std::string> value)
{
    list_meshes_uuids = std::move(value);
}
