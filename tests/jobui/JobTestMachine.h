#pragma once

#include <machine/CNCStatus.h>

// The machine of the job tests at Idle. Anchor 1 at (-300, -200), anchor width 15, anchor 2
// +(90, 45), four-axis origin +(-8, 37.5), chuck offset 7: chuck X -308, clearance boundary
// -263, four-axis origin X -308; work area 340 x 240.
inline CNCStatus jobTestMachine()
{
    CNCStatus status;
    status.state = CNCState::Idle;
    MachineGeometry &g = status.geometry;
    g.anchor1X = -300;
    g.anchor1Y = -200;
    g.anchorWidth = 15;
    g.anchor2OffsetX = 90;
    g.anchor2OffsetY = 45;
    g.rotationOffsetX = -8;
    g.rotationOffsetY = 37.5;
    g.modelValueB = 7;
    g.worksizeX = 340;
    g.worksizeY = 240;
    return status;
}
