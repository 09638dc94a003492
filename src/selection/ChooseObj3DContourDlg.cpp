/*
 * Sets up the shared two-stage chooser for contour records, where radiosVisible is the one flag
 * switched on of those set here.
 */
#include "internal/ChooseObj3DContourDlg.h"

namespace {

selection::ChooserFlags contourFlags()
{
    selection::ChooserFlags f;
    f.radiosVisible = true;
    f.modeFromAlreadyChamfer = false;
    f.radiosWriteMode = false;
    f.ownsInnerButtons = false;
    f.raiseOnShow = false;
    f.queueOnlyWhenGenerated = false;
    f.quietContourClear = false;
    f.cancelSetsAlreadyChamfer = false;
    return f;
}

} // namespace

ChooseObj3DContourDlg::ChooseObj3DContourDlg(QWidget *parent) : selection::TwoStageChooser(contourFlags(), parent)
{
    setObjectName(QStringLiteral("ChooseObj3DContourDlg"));
    resize(279, 226);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Same caption slots as the chamfer scheme: the second and third go with radiosVisible, and
    // the fourth is left empty.
    buildForm(tr("Select Objects"), tr("Select Bodies"), tr("Select Face"), QString(), tr("Select Contour"));
}

ChooseObj3DContourDlg::~ChooseObj3DContourDlg() = default;
