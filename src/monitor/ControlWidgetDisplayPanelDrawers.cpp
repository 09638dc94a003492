// The requests of the set-point drawers: spindle, laser, external output and tool commands.
// A drawer may stay open while the machine starts a job, so each request is checked against
// the state in force when it arrives, not when the drawer opened.
#include "ControlWidgetDisplayPanel.h"

bool ControlWidgetDisplayPanel::idleForCommands() const
{
    return isConnected() && machineState == int(CNCState::Idle) && !jobActive();
}

void ControlWidgetDisplayPanel::sltGetControlSpindleSwitchVal(bool switchOn, int rpm)
{
    if (switchOn ? idleForCommands() && rpm > 0 : isConnected())
        emit sigSetspindleSHVal(switchOn, switchOn ? rpm : 0);
}

void ControlWidgetDisplayPanel::sltGetControlExtOutMode(bool mode)
{
    if (idleForCommands())
        emit sigExtoutMode(mode);
}

void ControlWidgetDisplayPanel::sltGetControlLaserVal(bool on)
{
    if (on ? idleForCommands() : isConnected())
        emit sigSetLaserVal(on);
}

void ControlWidgetDisplayPanel::sltGetControlEnbleLaserVal(bool switchOn, int power)
{
    if (switchOn ? idleForCommands() && power >= 0 : isConnected())
        emit sigSetEnbleLaserVal(switchOn, switchOn ? power : 0);
}

void ControlWidgetDisplayPanel::sltGetControlCalibrate()
{
    if (idleForCommands())
        emit sigSetCalibrate();
}

void ControlWidgetDisplayPanel::sltGetControlDropTool()
{
    if (idleForCommands())
        emit sigDropTool();
}

void ControlWidgetDisplayPanel::sltGetControlSetTLO(std::string tool)
{
    if (idleForCommands())
        emit sigSetTLO(tool);
}

void ControlWidgetDisplayPanel::sltGetControlChangeTLO(std::string tool)
{
    if (idleForCommands())
        emit sigSetchangeTLO(tool);
}
