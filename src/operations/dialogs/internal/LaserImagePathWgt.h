#pragma once

#include "../../BasePathWgt.h"

class ProjectManager;
class QLabel;
class QSlider;
class UnitClickableSlider;
class UnitDoubleSpinBox;
class UnitSpinBox;

// The parameter dialog of the laser image operation (LaserImagePath records).
class LaserImagePathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit LaserImagePathWgt(ProjectManager &project, QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

    // The pictures' tone, applied to the operation's pictures in the 3D view as undoable
    // steps; not part of the record.
    UnitSpinBox *brightnessBox() const { return m_brightness; }
    UnitSpinBox *contrastBox() const { return m_contrast; }
    UnitDoubleSpinBox *gammaBox() const { return m_gamma; }
    QSlider *brightnessSlider() const { return m_brightnessSlider; }
    UnitClickableSlider *gammaSlider() const { return m_gammaSlider; }
    QWidget *adjustPanel() const { return m_adjustPanel; }
    // Shows the tone an adjustment step applied or undid.
    void showImageAttributes(double brightness, double contrast, double gamma);

protected:
    QString checkValues() const override;
    void saveOwnValues(Paths *record) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyAdjustment(bool fromGammaSlider);
    void resetAdjustment();
    void foldAdjustment(bool fold);

    QPushButton *m_foldAdjust = nullptr;
    QLabel *m_adjustTip = nullptr;
    QWidget *m_adjustPanel = nullptr;
    UnitSpinBox *m_brightness = nullptr;
    QSlider *m_brightnessSlider = nullptr;
    UnitSpinBox *m_contrast = nullptr;
    QSlider *m_contrastSlider = nullptr;
    UnitDoubleSpinBox *m_gamma = nullptr;
    UnitClickableSlider *m_gammaSlider = nullptr;
    QPushButton *m_resetAdjust = nullptr;
};
