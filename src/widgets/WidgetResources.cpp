#include "WidgetResources.h"

#include "internal/Resources.h"

void registerWidgetResources()
{
    initWidgetResources();
}
