#pragma once

#include "TwoStageChooser.h"

// The pop-up chooser of the 3D chamfer chooser of a machining scheme: solids or faces, then their contour lines; the radio buttons write the record's mode at once. GUI thread only.
class ChooseObj3DChamferSchemeDlg : public selection::TwoStageChooser
{
    Q_OBJECT

public:
    explicit ChooseObj3DChamferSchemeDlg(QWidget *parent = nullptr);
    ~ChooseObj3DChamferSchemeDlg() override;
};
