// Leaving the manual add-tab mode of the contour dialogs.
#include "DesignAreaController.h"

#include <render/view/Application.h>

void DesignAreaController::exitTabAddMode()
{
    Application *app = application();
    if (!app)
        return;
    app->placementMode = 0;
    app->pathPointCallbacks.clear();
}
