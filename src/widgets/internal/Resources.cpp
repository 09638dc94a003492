#include "internal/Resources.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares each init function where it expands.
void initWidgetResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(widgets);
        Q_INIT_RESOURCE(widgets_cards);
        Q_INIT_RESOURCE(widgets_menus);
        Q_INIT_RESOURCE(widgets_lists);
        Q_INIT_RESOURCE(widgets_frames);
        Q_INIT_RESOURCE(widgets_style);
        // Generated in the build folder from the compiled translation tables.
        Q_INIT_RESOURCE(widgets_translations);
        return true;
    }();
    Q_UNUSED(done)
}
