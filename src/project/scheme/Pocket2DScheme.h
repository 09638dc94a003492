#pragma once

#include "BaseScheme.h"

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Scheme record of a 2D pocket (operation type 0).
struct Pocket2DScheme : BaseScheme
{
    double startDepth = 0.0;
    double endDepth = 3.0;
    bool sameSize = false; // object chooser's same-size option at choice time
    // Smallest corner radius / line spacing of the chosen objects as handed to
    // the tool recommendation; kSchemeNoValue until known.
    float minCornerRadius = kSchemeNoValue;
    float minLineSpacing = kSchemeNoValue;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
};
