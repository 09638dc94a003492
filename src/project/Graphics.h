#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>

#include <string>
#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// One layer of a design item, or one group of 3D models of the project: a set
// of scene meshes with a colour and state flags. A plain value type.
class Graphics
{
public:
    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Reads every field; missing values give 0, false, empty texts and an
    // invalid colour. "color" is a colour name such as #RRGGBB or #AARRGGBB.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);

    int getId() const;
    void setId(int value);
    QString getName() const;
    void setName(const QString &value);
    // Kind of group; layers added in the design area use 1.
    int getType() const;
    void setType(const int &value);
    QColor getColor() const;
    void setColor(const QColor &value);
    bool getActiveState() const;
    void setActiveState(bool value);
    bool getShowState() const;
    void setShowState(bool value);
    // Ids of the scene meshes of the layer (UTF-8).
    std::vector<std::string> getListMeshesUuids() const;
    void setListMeshesUuids(std::vector<std::string> value);

private:
    friend struct RecordFields; // the stored members are listed in its field table

    int id = 0;
    QString name;
    int type = 0;
    QColor color;
    bool activeState = false;
    bool showState = false;
    std::vector<std::string> list_meshes_uuids;
};
