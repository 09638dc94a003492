#pragma once

#include "BaseScheme.h"

// Scheme record of laser vector work (operation type 4); lstTools stays empty.
struct LaserVectorScheme : BaseScheme
{
    double speed = 0.0;
    double power = 0.0;
    bool autoSelectObj = false; // automatically select the same objects
    int laserMode = 0;          // 0 line, 1 fill

    QJsonObject toJson() const;
    void fromJson(const QJsonObject &obj);
};
