#pragma once

#include "ToolMaterialProperty.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <utility>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// A cutting tool (end mill, V-bit, drill, thread mill) with its geometry and
// the cutting values in use. A plain value: copy it freely and pass it by
// value in queued signals (register it with qRegisterMetaType<Tool>() first).
// Lengths in mm, angles in degrees, spindle speed in rev/min, feed rates in
// mm/min. A new tool is a 3.175 mm flat end mill with M2.5 thread values and
// a fresh braced UUID as its id.
class Tool
{
public:
    Tool();
    // A tool about to be read whole, its id too: no fresh id is drawn for it.
    struct ToBeRead
    {
    };
    explicit Tool(ToBeRead) {}

    // The 28 persisted fields; materialName, image and materialParams stay
    // out of the project file.
    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Lenient: missing or mistyped values give empty text or 0. metalDuty
    // (also read from the old "matelDuty" key) and the three thread values
    // change only when their keys are present; materialName, image and
    // materialParams are never touched.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);

    QString getId() const { return id; }
    void setId(const QString &value) { id = value; }
    // Global id of the tool in the tool library.
    QString getgID() const { return gID; }
    void setgID(QString value) { gID = std::move(value); }
    QString getToolName() const { return toolName; }
    void setToolName(const QString &value) { toolName = value; }
    QString getGroupId() const { return strGroupID; }
    void setGroupId(const QString &value) { strGroupID = value; }
    int getToolNumber() const { return toolNumber; }
    void setToolNumber(int value) { toolNumber = value; }
    // 0 ball nose, 1 flat end, 2 V-bit, 3 engraving, 4 bull nose, 5 drill, 6 thread,
    // 7 tapered ball nose.
    int getToolType() const { return toolType; }
    void setToolType(int value) { toolType = value; }
    double getStepOver() const { return stepOver; }
    void setStepOver(double value) { stepOver = value; }
    double getStepOverMM() const { return stepOverMM; }
    void setStepOverMM(double value) { stepOverMM = value; }
    int getSpindleSpeed() const { return spindleSpeed; }
    void setSpindleSpeed(int value) { spindleSpeed = value; }
    int getFeedrate() const { return feedrate; }
    void setFeedrate(int value) { feedrate = value; }
    int getPlungeFeedrate() const { return plungeFeedrate; }
    void setPlungeFeedrate(int value) { plungeFeedrate = value; }
    QString getMaterialPropertyId() const { return materialPropertyId; }
    void setMaterialPropertyId(const QString &value) { materialPropertyId = value; }
    double getStepDown() const { return stepDown; }
    void setStepDown(double value) { stepDown = value; }
    double getDiameter() const { return diameter; }
    void setDiameter(double value) { diameter = value; }
    double getAngle() const { return angle; }
    void setAngle(double value) { angle = value; }
    double getTipDiameter() const { return tipDiameter; }
    void setTipDiameter(double value) { tipDiameter = value; }
    double getHalfAngle() const { return halfAngle; }
    void setHalfAngle(double value) { halfAngle = value; }
    double getCornerRadius() const { return cornerRadius; }
    void setCornerRadius(double value) { cornerRadius = value; }
    QString getMaterialName() const { return materialName; }
    void setMaterialName(const QString &value) { materialName = value; }
    int getCoolant() const { return coolant; }
    void setCoolant(int value) { coolant = value; }
    double getHandleDiameter() const { return handleDiameter; }
    void setHandleDiameter(double value) { handleDiameter = value; }
    double getStickoutLength() const { return stickoutLength; }
    void setStickoutLength(double value) { stickoutLength = value; }
    double getShoulderLength() const { return shoulderLength; }
    void setShoulderLength(double value) { shoulderLength = value; }
    double getFluteLength() const { return fluteLength; }
    void setFluteLength(double value) { fluteLength = value; }
    double getThreadAngle() const { return threadAngle; }
    void setThreadAngle(double value) { threadAngle = value; }
    // 1 for a tool meant for metal, 0 for non-metal.
    int getMetalDuty() const { return metalDuty; }
    void setMetalDuty(int value) { metalDuty = value; }
    // PNG picture of the tool.
    QByteArray getImage() const { return image; }
    void setImage(const QByteArray &value) { image = value; }
    QList<ToolMaterialProperty> getMaterialParams() const { return materialParams; }
    // Replaces the whole list.
    void setMaterialParams(const QList<ToolMaterialProperty> &value) { materialParams = value; }
    // Nominal thread diameter (2.5 for M2.5).
    double getThreadSpecification() const { return threadSpecification; }
    void setThreadSpecification(double value) { threadSpecification = value; }
    double getPitch() const { return pitch; }
    void setPitch(double value) { pitch = value; }
    // Pilot (tap) drill diameter.
    double getDrillDiameter() const { return drillDiameter; }
    void setDrillDiameter(double value) { drillDiameter = value; }

private:
    friend struct RecordFields; // the stored members are listed in its field table

    QString id;
    QString gID;
    QString toolName;
    QString strGroupID;
    int toolNumber = 1;
    int toolType = 1;       // flat end
    double stepOver = 60.0; // percent of the diameter
    double stepOverMM = 0.0;
    int spindleSpeed = 12000;
    int feedrate = 500;
    int plungeFeedrate = 200;
    QString materialPropertyId; // propertiesId of the material row in use
    double stepDown = 0.2;
    double diameter = 3.175;
    double angle = 60.0;
    double tipDiameter = 0.2;
    double halfAngle = 30.0;
    double cornerRadius = 1.0;
    QString materialName;
    int coolant = 0;
    double handleDiameter = 3.175;
    double stickoutLength = 12.0;
    double shoulderLength = 12.0;
    double fluteLength = 5.0;
    double threadAngle = 60.0;
    int metalDuty = 0;
    QByteArray image;
    QList<ToolMaterialProperty> materialParams;
    double threadSpecification = 2.5;
    double pitch = 0.45;
    double drillDiameter = 2.05;
};

Q_DECLARE_METATYPE(Tool)
