#pragma once

#include <widgets/BaseRoundedWgt.h>

#include <QColor>

#include <string>
#include <vector>

class MenuTitleWdg;
class QCheckBox;
class QRadioButton;
class QSlider;
class QStackedWidget;
class UnitDoubleSpinBox;
class UnitSpinBox;

// The trace dialog of the work area's left menu. Its image page traces the chosen pictures
// into outlines, previewing after every change and keeping them on OK; its model page outlines
// the picked solids or faces into a layer named after the model's file. All tracing is the
// work-area controller's. GUI thread only.
class TraceDlg : public BaseRoundedWgt
{
    Q_OBJECT

public:
    explicit TraceDlg(QWidget *parent = nullptr);
    ~TraceDlg() override;

    // The pictures by their scene uuids: names repeat, so a name could pick another object.
    void startImageTrace(const std::vector<std::string> &imageIds);
    void startModelTrace();

    UnitSpinBox *cutOffField() const { return m_cutOff; }
    UnitSpinBox *thresholdField() const { return m_threshold; }
    QSlider *cutOffSlider() const { return m_cutOffSlider; }
    UnitDoubleSpinBox *smoothnessField() const { return m_smoothness; }
    UnitDoubleSpinBox *optimizeField() const { return m_optimize; }
    QCheckBox *deleteBox() const { return m_deleteImages; }
    QRadioButton *faceButton() const { return m_face; }
    bool isImagePage() const;

signals:
    void sigupdateImageTraceMesh();
    void sigcloseBtnCheckable(QString dlgName);

public slots:
    void sltCloseWindow();
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();
    void on_pushButton_ok_3D_clicked();
    void on_pushButton_cancel_3D_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void preview(bool clampCutOff);
    void reselectImages();
    void leaveModelPage();
    void finish();

    std::vector<std::string> m_imageIds;
    QColor m_colour;
    bool m_cutOffDragging = false;
    bool m_thresholdDragging = false;
    QStackedWidget *m_pages = nullptr;
    UnitSpinBox *m_cutOff = nullptr;
    UnitSpinBox *m_threshold = nullptr;
    QSlider *m_cutOffSlider = nullptr;
    QSlider *m_thresholdSlider = nullptr;
    UnitDoubleSpinBox *m_smoothness = nullptr;
    UnitDoubleSpinBox *m_optimize = nullptr;
    QCheckBox *m_deleteImages = nullptr;
    QRadioButton *m_model = nullptr;
    QRadioButton *m_face = nullptr;
    MenuTitleWdg *m_title = nullptr;
};
