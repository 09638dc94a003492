#include "internal/EditingResources.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the init function where it expands.
void registerEditingResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(editing);
        return true;
    }();
    Q_UNUSED(done)
}
