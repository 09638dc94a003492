#pragma once

#include <QString>

class CustomClickedLabels;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;
class UnitDoubleSpinBox;

namespace jobui::probe3d {

constexpr int kCardCount = 22;
constexpr int kPreparationCard = 21;

// The widgets of the 3D probing wizard, all children of its root.
struct WizardForm
{
    explicit WizardForm(QWidget *root);
    // Every text in the "Probe3DTaskManager" context, card captions included.
    void retranslate();

    QStackedWidget *stackedWidget = nullptr;
    QWidget *wgtBtn = nullptr;
    QPushButton *btnTxtBack = nullptr;
    QPushButton *btnMainNext = nullptr;
    // Starts a camera recognition of the workpiece on the position step.
    QPushButton *btnTxtRecognizeWorkpiece = nullptr;
    QWidget *titles[5] = {};
    QLabel *titleLabels[5] = {};
    QWidget *bodies[5] = {};
    // By card id 0..21.
    CustomClickedLabels *cards[kCardCount] = {};
    QWidget *wgtProbeDiameter = nullptr;
    QLabel *lbl1ProbeDiameter = nullptr;
    UnitDoubleSpinBox *double1ProbeDiameter = nullptr;
    // Step 2 groups: boss corner, pocket corner, boss centre, pocket centre.
    QWidget *groups[4] = {};
    QLabel *lbl4Picture = nullptr;
    QWidget *wgt4Datas = nullptr;
    QWidget *wgtXStartOffset = nullptr;
    QWidget *wgtYStartOffset = nullptr;
    QWidget *wgtSideProbingDepth = nullptr;
    QLabel *lbl4XStartOffset = nullptr;
    QLabel *lbl4YStartOffset = nullptr;
    QLabel *lbl4SideProbingDepth = nullptr;
    UnitDoubleSpinBox *edit4XStartOffset = nullptr;
    UnitDoubleSpinBox *edit4YStartOffset = nullptr;
    UnitDoubleSpinBox *edit4SideProbingDepth = nullptr;
};

} // namespace jobui::probe3d
