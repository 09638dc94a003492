#pragma once

#include <QString>

// What the kit's cards and setting rows read of the connected machine beyond
// the status map they are given. The program installs one backed by the
// machine's status model; without one the rows show their defaults and the
// anti-static switch shows off. Call from the GUI thread.
class MachineValueSource
{
public:
    virtual ~MachineValueSource() = default;

    // The controller configuration value of `key`, or `defaultValue` when the
    // machine has none.
    virtual QString configValue(const QString &key, const QString &defaultValue) const = 0;
    // Whether the machine reports automatic anti-static handling on.
    virtual bool antiStaticAuto() const = 0;

    // The installed source, or nullptr. The caller keeps ownership and
    // uninstalls (passes nullptr) before destroying it.
    static MachineValueSource *installed();
    static void install(MachineValueSource *source);
};
