#pragma once

#include <QJsonObject>
#include <QString>

namespace RecordJson {
class Object;
class ObjectWriter;
} // namespace RecordJson

// A stock size offered for a material: shape and dimensions (library list
// entry and the stock's "materialspec").
struct MaterialStockSize
{
    QString materialSpecId;
    QString materialObjId; // id of its MaterialObject
    QString materialName;
    QString shape; // "materialShape": "R" cuboid, "C" cylinder
    double length = 0.0;
    double width = 0.0;
    double height = 0.0;
    double diameter = 0.0;
    QString gId;
    bool bfenrikoffical = false; // key spelt without the second "i"

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);

    // The entry for a stock of the user's own size, outside the library's list.
    static constexpr char kOtherId[] = "other_id";
    static constexpr char kOtherName[] = "other";
    static MaterialStockSize other();
};
