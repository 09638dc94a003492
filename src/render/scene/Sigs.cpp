/*
 * After release, the next instance() call builds a fresh hub without connections.
 */
#include "Sigs.h"

namespace {
Sigs *gSigs = nullptr;
} // namespace

Sigs *Sigs::instance()
{
    if (!gSigs)
        gSigs = new Sigs();
    return gSigs;
}

void Sigs::release()
{
    delete gSigs;
    gSigs = nullptr;
}
