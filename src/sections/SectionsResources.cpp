#include "internal/SectionsResources.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the init function where it expands.
void registerSectionsResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(sections);
        return true;
    }();
    Q_UNUSED(done)
}
