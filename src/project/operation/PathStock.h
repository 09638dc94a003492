#pragma once

#include "PathStockMaterial.h"

#include <QJsonObject>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// The stock an operation's toolpaths are previewed on, in mm; three-axis and
// rotary sizes side by side.
class PathStock
{
public:
    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Files without the rotary keys read the three-axis values for them.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);

    double getLength() const { return length; }
    void setLength(double value) { length = value; }
    double getWidth() const { return width; }
    void setWidth(double value) { width = value; }
    double getHeight() const { return height; }
    void setHeight(double value) { height = value; }
    int getUnit() const { return unit; }
    void setUnit(int value) { unit = value; }
    int getMaterialCode() const { return materialCode; }
    void setMaterialCode(int value) { materialCode = value; }
    PathStockMaterial getMaterial() const { return material; }
    void setMaterial(const PathStockMaterial &value) { material = value; }
    bool getProcessing4DType() const { return bProcessing4DType; }
    void setProcessing4DType(bool value) { bProcessing4DType = value; }
    bool getSquareStockShape() const { return bSquareStockShape; }
    void setSquareStockShape(bool value) { bSquareStockShape = value; }
    double getLength4d() const { return length4d; }
    void setLength4d(double value) { length4d = value; }
    double getWidth4d() const { return width4d; }
    void setWidth4d(double value) { width4d = value; }
    double getHeight4d() const { return height4d; }
    void setHeight4d(double value) { height4d = value; }
    double getDiameter() const { return diameter; }
    void setDiameter(double value) { diameter = value; }
    double getRoundBarlength() const { return roundBarlength; }
    void setRoundBarlength(double value) { roundBarlength = value; }
    PathStockMaterial getMaterial4d() const { return material4d; }
    void setMaterial4d(const PathStockMaterial &value) { material4d = value; }

private:
    friend struct RecordFields; // the stored members are listed in its field table

    double length = 0.0;
    double width = 0.0;
    double height = 0.0;
    int unit = 0;
    int materialCode = 0; // never stored
    PathStockMaterial material;
    bool bProcessing4DType = false;
    bool bSquareStockShape = false;
    double length4d = 0.0;
    double width4d = 0.0;
    double height4d = 0.0;
    double diameter = 0.0;
    double roundBarlength = 0.0;
    PathStockMaterial material4d;
};
