#pragma once

#include <QByteArray>
#include <QtGlobal>

// Before any parallel loop, while the OpenMP runtime has not read its settings: its workers then
// sleep as soon as a loop ends. Spinning, they held every core for a fifth of a second after each
// of the many short loops (a four-axis preview's among them), which took the processors from the
// window and the program's own workers. The user's own setting wins.
inline void preferSleepingParallelWaits()
{
    if (!qEnvironmentVariableIsSet("OMP_WAIT_POLICY"))
        qputenv("OMP_WAIT_POLICY", "passive");
}
