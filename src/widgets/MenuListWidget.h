#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

class HoverIconManager;
class QAbstractButton;
class QButtonGroup;
class QTimer;
class QToolButton;

/// The design tool menu floating over the 3D work area: eleven checkable tool buttons (object,
/// add, create, move, rotate, scale, array, trace, mirror, undo, redo) in an exclusive group,
/// with up and down scroll buttons when the column does not fit. Menu ids run from 1 (object)
/// to 11 (redo); group ids are one less. GUI thread only.
class MenuListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MenuListWidget(QWidget *parent = nullptr);
    ~MenuListWidget() override;

    /// Ids outside 1..11 change nothing.
    void setMenuButtonEnabled(const int &id, const bool &enabled);
    void setAllMenuButtonsEnabled(bool enabled);
    /// Enables or disables the menu itself and every tool button.
    void setMenuEnabled(bool enabled);
    /// Fits the menu into `availableHeight` pixels, showing the scroll buttons when the column
    /// is taller than that.
    void adjustToHeight(int availableHeight);

    QToolButton *objectButton() const;
    /// The group's button with `groupId` (menu id - 1), or null.
    QAbstractButton *menuButton(int groupId) const;
    QButtonGroup *buttonGroup() const { return m_pButtonGroup; }

signals:
    /// `globalPos` is the clicked button's top-left corner on screen; (0, 0) for undo and redo.
    void sigMenubuttonClickedById(int id, QPoint globalPos);

public slots:
    /// Announces the checked button again, if any, with its menu id and screen position.
    void sltToolButtonClicked();
    /// Unchecks the button of the dialog named `dlgName` ("MoveDlg", "Undo" ...); other names
    /// change nothing.
    void sltCloseMenuCheckable(const QString &dlgName);

protected:
    // The captions, tips and shortcuts follow a language switched while the menu lives.
    void changeEvent(QEvent *event) override;

private slots:
    void on_pushButton_Up_pressed();
    void on_pushButton_Down_pressed();
    void on_pushButton_Up_released();
    void on_pushButton_Down_released();
    void on_MenuBtn_Object_clicked();
    void on_MenuBtn_Add_clicked();
    void on_MenuBtn_Create_clicked();
    void on_MenuBtn_Move_clicked();
    void on_MenuBtn_Rotation_clicked();
    void on_MenuBtn_Scale_clicked();
    void on_MenuBtn_Array_clicked();
    void on_MenuBtn_Track_clicked();
    void on_MenuBtn_Mirror_clicked();
    void on_MenuBtn_Undo_clicked();
    void on_MenuBtn_Redo_clicked();

private:
    struct Form;

    void setupMenu();
    void setupHoverIcons();
    void scrollBy(int step);
    void emitButtonClicked(int id);

    QTimer *m_pUpTimer = nullptr;
    QTimer *m_pDownTimer = nullptr;
    QButtonGroup *m_pButtonGroup = nullptr;
    std::unique_ptr<Form> ui;
    HoverIconManager *m_pHoverIconManager = nullptr;
};
