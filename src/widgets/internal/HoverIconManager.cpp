/*
 * Gives registered tool buttons a normal and a hover image. registerButton stores both paths under
 * the button's address and installs this object as event filter; enter, leave and toggle events
 * then go through showIcon, which picks the path and sets the icon. Icons come from a cache filled
 * on first use, where an image that loads also gets a grey disabled variant.
 */
#include "internal/HoverIconManager.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

// The greyed text colour of the application's disabled controls.
const QColor kDisabledInk(0x8E, 0x8F, 0x90);

// The menu's images are dark outlines: the style's own disabled image is barely lighter, so a
// disabled tool would look usable. Its shape is drawn in the disabled grey instead.
QIcon iconWithDisabledLook(const QString &path, const QSize &size)
{
    QIcon icon(path);
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap shape = icon.pixmap(size * ratio);
    if (shape.isNull())
        return icon;
    QPainter painter(&shape);
    // SourceIn keeps the alpha already in the pixmap and takes the colour from the fill, so
    // transparent areas stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), kDisabledInk);
    painter.end();
    // Set for both states, so that a checked button, which uses the On state, also turns grey when
    // disabled.
    icon.addPixmap(shape, QIcon::Disabled, QIcon::Off);
    icon.addPixmap(shape, QIcon::Disabled, QIcon::On);
    return icon;
}

} // namespace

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
    button->setIcon(icon(normalIcon, button->iconSize()));
    button->installEventFilter(this);
    // The maps hold plain pointers: forget a button before its address can be reused.
    connect(button, &QObject::destroyed, this, [this, button] {
        m_hashNormalIcons.remove(button);
        m_hashHoverIcons.remove(button);
    });
    // Checking from code sends no mouse event, so toggled has to update the icon. Checkability is
    // read only here: make a button checkable before registering it.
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
        // A checked button ignores Leave and gets its normal image back when it is toggled off
        // with the mouse elsewhere.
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
    button->setIcon(icon(path, button->iconSize()));
}

QIcon HoverIconManager::icon(const QString &path, const QSize &size)
{
    // The grey variant is drawn for one size, so the size belongs to the key: "a.svg" at 24 by 24
    // becomes "a.svg@24x24".
    const QString key = path + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height());
    auto found = m_icons.constFind(key);
    if (found == m_icons.constEnd())
        found = m_icons.insert(key, iconWithDisabledLook(path, size));
    return *found;
}
