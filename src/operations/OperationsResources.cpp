#include "internal/OperationsResources.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the init function where it expands.
void registerOperationsResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(operations);
        return true;
    }();
    Q_UNUSED(done)
}
