#include "MachineValueSource.h"

namespace {
MachineValueSource *g_installed = nullptr;
} // namespace

MachineValueSource *MachineValueSource::installed()
{
    return g_installed;
}

void MachineValueSource::install(MachineValueSource *source)
{
    g_installed = source;
}
