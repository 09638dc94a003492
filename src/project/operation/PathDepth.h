#pragma once

#include <QJsonObject>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Depth range of an operation, in mm ("depth").
class PathDepth
{
public:
    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Missing or mistyped keys read as 0, 0.0 or false.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);

    double getStartDepth() const { return startDepth; }
    void setStartDepth(double value) { startDepth = value; }
    double getEndDepth() const { return endDepth; }
    void setEndDepth(double value) { endDepth = value; }
    bool getEnablelastlayer() const { return enablelastlayer; }
    void setEnablelastlayer(bool value) { enablelastlayer = value; }
    double getFinishStepDown() const { return finishStepDown; }
    void setFinishStepDown(double value) { finishStepDown = value; }

private:
    friend struct RecordFields; // the stored members are listed in its field table

    double startDepth = 0.0;
    double endDepth = 0.0;
    bool enablelastlayer = false;
    double finishStepDown = 0.0;
};
