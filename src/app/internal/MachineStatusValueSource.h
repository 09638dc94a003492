#pragma once

#include <widgets/MachineValueSource.h>

// The widget kit's machine values read from the process-wide machine status model
// (CNCStateManager::instance()): the controller configuration and the last status report.
// GUI thread only, like the kit's reads.
class MachineStatusValueSource : public MachineValueSource
{
public:
    QString configValue(const QString &key, const QString &defaultValue) const override;
    bool antiStaticAuto() const override;
};
