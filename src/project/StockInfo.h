#pragma once

#include "MaterialInfo.h"
#include "MaterialObject.h"
#include "MaterialStockSize.h"

#include <QJsonObject>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// The stock (workpiece blank) of a project and its material; "stStockInfo".
struct StockInfo
{
    int StockShape = 1; // 1 cuboid block, 0 round bar
    double length = 100.0;
    double width = 100.0;
    double height = 20.0;
    double diameter = 50.0;
    bool bUsingMaterialSize = false;
    MaterialInfo material;
    MaterialObject materialobj;
    MaterialStockSize materialspec;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
};
