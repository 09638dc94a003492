#pragma once

#include "BaseScheme.h"

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Scheme record of a 2D thread (operation type 9), optionally with a pilot hole.
struct Thread2DScheme : BaseScheme
{
    double startDepth = 0.0;
    double endDepth = 3.0;
    bool inSide = false;          // true: internal thread
    Tool toolSelected;            // thread cutter
    bool isSetUpToolPath = false; // also make the pilot-hole drilling path
    bool openingMethod = false;   // pilot hole: true milled, false drilled
    Tool toolSelectedDrill;       // pilot-hole tool
    bool sameDiameter = false;    // object chooser's same-diameter option
    double minDiameter = 0.0;     // smallest hole diameter of the chosen objects
    float minCornerRadius = kSchemeNoValue;
    float minLineSpacing = kSchemeNoValue;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
};
