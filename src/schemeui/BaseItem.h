#pragma once

#include <QString>

// What a scheme step knows of each of its items besides the widget: the
// machining stage it was made for ("roughing", "finishing" or empty) and the
// name it keeps from its construction title (empty when the item keeps it
// only in its header).
class BaseItem
{
public:
    virtual ~BaseItem() = default;

    QString strMode;
    QString strItemName;
};
