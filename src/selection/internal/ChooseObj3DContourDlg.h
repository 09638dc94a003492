#pragma once

#include "TwoStageChooser.h"

// The pop-up chooser of the 3D contour chooser: bodies or faces, then the contour lines generated from them. GUI thread only.
class ChooseObj3DContourDlg : public selection::TwoStageChooser
{
    Q_OBJECT

public:
    explicit ChooseObj3DContourDlg(QWidget *parent = nullptr);
    ~ChooseObj3DContourDlg() override;
};
