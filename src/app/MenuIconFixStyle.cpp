/*
 * Keeps menu icons at 16 pixels by overriding the two values the base style reads: the icon width
 * in a menu item's option and the small icon metric.
 */
#include "internal/MenuIconFixStyle.h"

#include <QStyleOptionMenuItem>

namespace {
constexpr int kMenuIconSize = 16;
}

void MenuIconFixStyle::drawControl(ControlElement element, const QStyleOption *option,
                                   QPainter *painter, const QWidget *widget) const
{
    if (element == CE_MenuItem && option && option->version >= 1
        && option->type == QStyleOption::SO_MenuItem) {
        // The caller's option is const, so the width is set on a copy. The version and type checks
        // above are what make this cast valid.
        QStyleOptionMenuItem item(*static_cast<const QStyleOptionMenuItem *>(option));
        item.maxIconWidth = kMenuIconSize;
        QProxyStyle::drawControl(element, &item, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int MenuIconFixStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                  const QWidget *widget) const
{
    if (metric == PM_SmallIconSize)
        return kMenuIconSize;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
