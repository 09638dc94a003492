#include "internal/HoverIconManager.h"

#include <QEvent>
#include <QIcon>
#include <QToolButton>

HoverIconManager::HoverIconManager(QObject *parent)
    : QObject(parent)
{
}

HoverIconManager::~HoverIconManager() = default;

void HoverIconManager::registerButton(QToolButton *button, const QString &normalIcon,
                                      const QString &hoverIcon, int iconWidth, int iconHeight)
{
    if (!button)
        return;
    m_hashNormalIcons.insert(button, normalIcon);
    m_hashHoverIcons.insert(button, hoverIcon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(iconWidth, iconHeight));
    button->setIcon(QIcon(normalIcon));
    button->installEventFilter(this);
    // The maps hold plain pointers: forget a button before its address can be reused.
    connect(button, &QObject::destroyed, this, [this, button] {
        m_hashNormalIcons.remove(button);
        m_hashHoverIcons.remove(button);
    });
    if (button->isCheckable()) {
        connect(button, &QToolButton::toggled, this, [this, button](bool checked) {
            showIcon(button, checked || button->underMouse());
        });
    }
}

bool HoverIconManager::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    if (button && m_hashNormalIcons.contains(button)) {
        if (event->type() == QEvent::Enter)
            showIcon(button, true);
        else if (event->type() == QEvent::Leave && !button->isChecked())
            showIcon(button, false);
    }
    return QObject::eventFilter(watched, event);
}

void HoverIconManager::showIcon(QToolButton *button, bool hover)
{
    const QString path = hover ? m_hashHoverIcons.value(button) : m_hashNormalIcons.value(button);
    button->setIcon(QIcon(path));
}
