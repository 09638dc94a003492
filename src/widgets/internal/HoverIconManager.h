#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>

class QEvent;
class QToolButton;

// Swaps a tool button's icon between a normal and a hover image as the mouse enters and leaves
// it; a checked button keeps the hover image. Owned by the widget holding the buttons.
class HoverIconManager : public QObject
{
    Q_OBJECT

public:
    explicit HoverIconManager(QObject *parent);
    ~HoverIconManager() override;

    void registerButton(QToolButton *button, const QString &normalIcon, const QString &hoverIcon,
                        int iconWidth, int iconHeight);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showIcon(QToolButton *button, bool hover);
    // The image with its disabled look, drawn once per image and size: hovering swaps icons.
    QIcon icon(const QString &path, const QSize &size);

    QHash<QToolButton *, QString> m_hashNormalIcons;
    QHash<QToolButton *, QString> m_hashHoverIcons;
    QHash<QString, QIcon> m_icons;
};
