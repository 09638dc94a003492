#pragma once

#include <widgets/BaseRoundedWgt.h>

class QLabel;
class QPushButton;
class UnitDoubleSpinBox;

// The rotate dialog of the work area's left menu: +/-90 degree buttons and a typed relative
// angle per axis, the selection's current angles ("Global") and the reset of its orientation.
// It emits rotation requests only. GUI thread only.
class RotateDlg : public BaseRoundedWgt
{
    Q_OBJECT

public:
    explicit RotateDlg(QWidget *parent = nullptr);
    ~RotateDlg() override;

    // Degrees, shown with 2 decimals; magnitudes below 0.005 show as 0.00.
    void setGlobalAngles(float x, float y, float z);
    void resetRelativeAngles();
    // Flat selections turn about Z only: the X and Y rows hide.
    void set2DMode(bool flat);

    UnitDoubleSpinBox *relativeField(int axis) const { return m_fields[axis]; }
    QLabel *globalLabel(int axis) const { return m_global[axis]; }
    QPushButton *turnButton(int axis, bool plus) const { return m_turn[axis][plus ? 1 : 0]; }

signals:
    void sigcloseBtnCheckable(QString dlgName);
    // Degrees about X, Y, Z; exactly one component is not zero.
    void sigRotateDelta(float dx, float dy, float dz);
    void sigResetOrientation();

public slots:
    void sltCloseWindow();

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void sltAngleChanged();

private:
    QLabel *m_axis[3] = {nullptr, nullptr, nullptr};
    QLabel *m_global[3] = {nullptr, nullptr, nullptr};
    UnitDoubleSpinBox *m_fields[3] = {nullptr, nullptr, nullptr};
    QPushButton *m_turn[3][2] = {{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
};
