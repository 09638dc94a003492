#pragma once

#include <QObject>
#include <QPoint>

class MenuTitleWdg;
class QBoxLayout;
class QPushButton;
class QWidget;

namespace jobui::internal {

// The frame of the frameless set-up dialogs, installed on one: paints the white rounded panel
// under its children and moves the dialog while the left button is held anywhere on it. A
// child of the dialog.
class SubDialogFrame : public QObject
{
public:
    static void install(QWidget *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SubDialogFrame(QWidget *dialog);

    QWidget *dialog;
    QPoint offset;
    bool dragging = false;
};

// The 48-pixel title bar without its close button, added to layout.
MenuTitleWdg *addTitleBar(QWidget *dialog, QBoxLayout *layout);

// The bottom strip with Cancel and OK at the right, 8 pixels apart, added to layout.
QWidget *addButtonStrip(QWidget *dialog, QBoxLayout *layout, const char *stripName, QPushButton *&cancel,
                        const char *cancelName, QPushButton *&ok, const char *okName);

} // namespace jobui::internal
