#pragma once

#include <widgets/BaseRoundedWgt.h>

#include <array>

class ProjectManager;
class QButtonGroup;
class QPushButton;
class QStackedWidget;
class UnitDoubleSpinBox;

// The create dialog of the work area's left menu: three solids (cube, cylinder, cone frustum)
// and three flat shapes (circle, rectangle with rounded corners, ellipse). Choosing one arms
// the view's click placement through the work-area controller with the sizes shown; each click
// on the grid then creates one object as one undoable step. GUI thread only.
class CreateDlg : public BaseRoundedWgt
{
    Q_OBJECT

public:
    // project: the open project whose kind decides four-axis placement, which outlives the
    // dialog.
    explicit CreateDlg(ProjectManager &project, QWidget *parent = nullptr);
    ~CreateDlg() override;

    // Emits "CreateDlg", drops the pending creations of the family chosen last and hides.
    void sltCloseWindow();

    // 0 cube, 1 cylinder, 2 cone frustum, 3 circle, 4 rectangle, 5 ellipse.
    int createType() const { return nCreateType; }
    // What the placement is armed with, laid out as DesignAreaController::placeModelAt and
    // placeGraphicAt take them.
    std::array<float, 8> solidParameters() const;
    std::array<float, 8> shapeParameters() const;
    UnitDoubleSpinBox *field(const char *objectName) const;
    QPushButton *button(const char *objectName) const;

    // Sizes below this are raised to it: a primitive of no size cannot be seen or picked.
    static constexpr double kMinimumSize = 0.001;

signals:
    void sigcloseBtnCheckable(QString dlgName);

public slots:
    void sltUpdateCreateObjParameters();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void switchTab(int id);
    void showPage(bool solids, int page);
    void arm(int kind);
    void cancelFamily(int kind);
    void limitCorners();
    void commonRadiusChanged();
    void cornerChanged(UnitDoubleSpinBox *corner);

    ProjectManager &m_project;
    int nCreateType = 0;
    bool bFirstShow3D = true;
    bool bFirstShow2D = true;
    QButtonGroup *tabGroup = nullptr;
    QButtonGroup *shape3DGroup = nullptr;
    QButtonGroup *shape2DGroup = nullptr;
    QStackedWidget *m_tabs = nullptr;
    QStackedWidget *m_solidPages = nullptr;
    QStackedWidget *m_shapePages = nullptr;
};
