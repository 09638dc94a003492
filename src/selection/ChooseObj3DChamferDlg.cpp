/*
 * Sets up the shared two-stage chooser for chamfer records: of the flags set here, the two that
 * concern AlreadyChamfer are on and the others off.
 */
#include "internal/ChooseObj3DChamferDlg.h"

namespace {

selection::ChooserFlags chamferFlags()
{
    selection::ChooserFlags f;
    f.radiosVisible = false;
    f.modeFromAlreadyChamfer = true;
    f.radiosWriteMode = false;
    f.ownsInnerButtons = false;
    f.raiseOnShow = false;
    f.queueOnlyWhenGenerated = false;
    f.quietContourClear = false;
    f.cancelSetsAlreadyChamfer = true;
    return f;
}

} // namespace

ChooseObj3DChamferDlg::ChooseObj3DChamferDlg(QWidget *parent) : selection::TwoStageChooser(chamferFlags(), parent)
{
    setObjectName(QStringLiteral("ChooseObj3DChamferDlg"));
    resize(234, 271);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The second and third captions stay empty, as radiosVisible is off for this chooser.
    buildForm(tr("Select Objects"), QString(), QString(), tr("Select Faces"), tr("Select Contours"));
}

ChooseObj3DChamferDlg::~ChooseObj3DChamferDlg() = default;
