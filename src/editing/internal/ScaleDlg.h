#pragma once

#include <widgets/BaseRoundedWgt.h>

#include <glm/vec3.hpp>

class QCheckBox;
class UnitDoubleSpinBox;

// The scale dialog of the work area's left menu: the selection's size along X, Y and Z in mm,
// new sizes typed with or without "Lock ratio" (which also makes the gizmo scale uniformly).
// It emits the new sizes only. GUI thread only.
class ScaleDlg : public BaseRoundedWgt
{
    Q_OBJECT

public:
    explicit ScaleDlg(QWidget *parent = nullptr);
    ~ScaleDlg() override;

    // The selection's sizes as the work area measures them (unrounded); the fields show them
    // with 2 decimals.
    void setSizes(float x, float y, float z);
    void setHasSelection(bool has);
    void set2DMode(bool flat);
    glm::vec3 lastSizes() const { return m_last; }

    UnitDoubleSpinBox *field(int axis) const { return m_fields[axis]; }
    QCheckBox *lockBox() const { return m_lock; }

    // Sizes below this are refused: a scale to nothing cannot be undone by scaling back.
    static constexpr float kMinimumSize = 0.001f;

signals:
    void sigcloseBtnCheckable(QString dlgName);
    // The new sizes; an axis not edited (and not following the ratio lock) carries the size
    // the work area gave.
    void sigScaleObj(float fLength, float fWidth, float fHeight);
    void sigIsLinkXYZ(bool linked);

public slots:
    void sltCloseWindow();
    void on_checkBox_stateChanged(int state);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void sltSizeChanged();

private:
    void showSizes(const glm::vec3 &sizes);

    UnitDoubleSpinBox *m_fields[3] = {nullptr, nullptr, nullptr};
    QCheckBox *m_lock = nullptr;
    bool m_flat = false;
    bool m_updating = false;
    bool m_hasSelection = false;
    glm::vec3 m_last{0.0f};
};
