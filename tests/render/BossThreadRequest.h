#pragma once

// The thread request both plate tests cut the hole plate's boss with.

#include "HolePlateStep.h"

#include <cam/ThreadPathRequest.h>

inline toolpath::Thread3DPathRequest bossThreadRequest()
{
    toolpath::Thread3DPathRequest request;
    request.dThreadDiameter = HolePlate::kBossDiameter;
    request.dPitch = 1.5;
    request.dDrillDiameter = HolePlate::kBossDiameter;
    request.bInside = false;
    request.params.toolRadius = 3.0f;
    request.params.safeZ = 30.0f;
    request.params.feedRate = 600.0f;
    request.params.plungeFeedRate = 300.0f;
    return request;
}
