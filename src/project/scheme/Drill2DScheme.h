#pragma once

#include "BaseScheme.h"

// Scheme record of 2D drilling (operation type 2).
struct Drill2DScheme : BaseScheme
{
    int machiningModel = 0;    // 0 drilled, 1 milled
    double tipDepth = 3.0;     // cutting-edge depth
    bool sameDiameter = false; // object chooser's same-diameter option
    double minDiameter = 0.0;  // smallest hole diameter of the chosen objects
    Tool toolSelected;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject &obj);
};
