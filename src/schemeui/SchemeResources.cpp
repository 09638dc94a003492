#include "internal/SchemeResources.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the init function where it expands.
void registerSchemeResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(schemeui);
        return true;
    }();
    Q_UNUSED(done)
}
