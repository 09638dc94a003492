#include "Resources.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares its function where it expands.
void registerLibraryUiResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(libraryui);
        return true;
    }();
    Q_UNUSED(done)
}
