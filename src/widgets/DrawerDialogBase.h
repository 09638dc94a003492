#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>

class QPropertyAnimation;

// Base of the small panels that unfold downward under a button: a frameless, translucent tool
// window painting a white card with rounded corners, grown from zero height when opened and
// shrunk back when closed (Escape, loss of activation or the panel's own buttons). The dialog
// survives closing and can be opened again. GUI thread only.
class DrawerDialogBase : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int drawerHeight READ height WRITE setDrawerHeight)

public:
    explicit DrawerDialogBase(QWidget *parent = nullptr);
    ~DrawerDialogBase() override;

    // Fits the dialog to its contents and remembers that height as the unfolded height.
    // Derived panels call it at the end of their construction.
    void updateDrawerHeight();
    // Opens the drawer with its top-left corner at the global point `globalPos`.
    void showDrawerAt(const QPoint &globalPos);
    // Folds the drawer up; sigDrawerClosed follows when the animation has finished. Does
    // nothing while a close is already running or when the drawer is hidden.
    void closeDrawer();
    // Animation step: fixed height, top edge kept at the anchor once one is set.
    void setDrawerHeight(int height);
    // Whether an open or close animation is running; tests wait for it to end instead of
    // waiting a fixed time.
    bool isAnimating() const;

signals:
    void sigDrawerClosed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool bClosing = false;
    int nFullHeight = 0;
    QPoint ptAnchor;
    // The running open or close animation, so a new one can stop it first.
    QPointer<QPropertyAnimation> animDrawer;
};
