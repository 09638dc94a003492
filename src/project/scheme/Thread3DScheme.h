#pragma once

#include "BaseScheme.h"

#include <QString>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Scheme record of a 3D thread (operation type 12), optionally with a pilot hole.
struct Thread3DScheme : BaseScheme
{
    // Faces chosen for this operation; hides the inherited map, see Pocket3DScheme.
    FaceSelectionMap stepmesh_face_selection_map;
    bool bEnableDrilling = true; // also make the pilot-hole drilling path
    bool bDrillMethod = false;   // pilot hole: true milled, false drilled
    bool sameDiameter = false;   // object chooser's same-diameter option
    bool sameDepth = false;      // object chooser's same-depth option
    QString cutterID;            // Tool id of the thread cutter
    QString drillID;             // Tool id of the pilot-hole tool, stored trimmed

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
};
