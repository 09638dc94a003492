#pragma once

#include "TwoStageChooser.h"

// The pop-up chooser of the 3D chamfer chooser outside the machining scheme: faces first, then the contour lines generated from them. GUI thread only.
class ChooseObj3DChamferDlg : public selection::TwoStageChooser
{
    Q_OBJECT

public:
    explicit ChooseObj3DChamferDlg(QWidget *parent = nullptr);
    ~ChooseObj3DChamferDlg() override;
};
