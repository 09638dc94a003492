#pragma once

#include "BaseScheme.h"

// Scheme record of a 2D chamfer (operation type 13).
struct Chamfer2DScheme : BaseScheme
{
    double startDepth = 0.0;
    double endDepth = 0.0;
    int contourPosition = 0; // 0 outside, 1 inside
    Tool toolSelected;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject &obj);
};
