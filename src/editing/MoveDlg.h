#pragma once

#include <widgets/BaseRoundedWgt.h>

#include <glm/vec3.hpp>

class MenuTitleWdg;
class QLabel;
class QPushButton;
class QRadioButton;
class UnitDoubleSpinBox;

// The move dialog of the work area's left menu: the selection's position (X, Y, Z in mm of the
// work frame), the gizmo's anchor point, the quick alignment to the stock and the
// centre-to-centre mode. It moves nothing itself: it reports to the work area. GUI thread only.
class MoveDlg : public BaseRoundedWgt
{
    Q_OBJECT

public:
    explicit MoveDlg(QWidget *parent = nullptr);
    ~MoveDlg() override;

    // The position as the work area knows it (unrounded); the fields show it with 2 decimals
    // within +/-500. Emits nothing.
    void setPosition(const float &x, const float &y, const float &z);
    // 0 to 14: 5 x height (0 centre, 1 top, 2 bottom) + plane point; others give 0.
    void setAnchorMode(const int &mode);
    void set2DMode(const bool &b2D);
    bool isCenterToCenter() const;

    UnitDoubleSpinBox *field(int axis) const;

signals:
    void sigcloseBtnCheckable(QString dlgName);
    void sigSetAnchorMode(int nAnchorMode);
    void sigAlignStock();
    // The new position; an axis the user did not edit carries the unrounded position.
    void sigMoveObj(float dX, float dY, float dZ);
    void sigCenterToCenter(bool bFlag);

public slots:
    void sltCloseWindow();
    void sltUpdateMoveDlgInfo(int mode);
    void on_btnAlignCenter_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void sltPosChanged();

private:
    void emitAnchor();
    void leaveCenterToCenter(bool announce);

    MenuTitleWdg *m_title = nullptr;
    UnitDoubleSpinBox *m_fields[3] = {nullptr, nullptr, nullptr};
    QRadioButton *m_plane[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    QRadioButton *m_height[3] = {nullptr, nullptr, nullptr}; // centre, top, bottom
    QWidget *m_heightBox = nullptr;
    QPushButton *m_btnAlignStock = nullptr;
    QPushButton *m_btnAlignCenter = nullptr;
    QLabel *m_prompt = nullptr;
    glm::vec3 m_position{0.0f};
    bool m_overrideCursor = false;
};
