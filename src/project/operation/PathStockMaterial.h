#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// The library material of an operation's stock and its picture.
class PathStockMaterial
{
public:
    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);

    QString getId() const { return id; }
    void setId(const QString &value) { id = value; }
    QString getName() const { return name; }
    void setName(const QString &value) { name = value; }
    QByteArray getImage() const { return image; }
    void setImage(const QByteArray &value) { image = value; }

private:
    friend struct RecordFields; // the stored members are listed in its field table

    QString id;
    QString name;
    QByteArray image; // image file bytes, Base64 in JSON
};
