/*
 * Sets up the shared two-stage chooser for the chamfer scheme, with each flag set here the
 * opposite of ChooseObj3DChamferDlg's value.
 */
#include "internal/ChooseObj3DChamferSchemeDlg.h"

namespace {

selection::ChooserFlags schemeFlags()
{
    selection::ChooserFlags f;
    f.radiosVisible = true;
    f.modeFromAlreadyChamfer = false;
    f.radiosWriteMode = true;
    f.ownsInnerButtons = true;
    f.raiseOnShow = true;
    f.queueOnlyWhenGenerated = true;
    f.quietContourClear = true;
    f.cancelSetsAlreadyChamfer = false;
    return f;
}

} // namespace

ChooseObj3DChamferSchemeDlg::ChooseObj3DChamferSchemeDlg(QWidget *parent) : selection::TwoStageChooser(schemeFlags(), parent)
{
    setObjectName(QStringLiteral("ChooseObj3DChamferSchemeDlg"));
    resize(238, 267);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The second and third captions are filled because radiosVisible is on; the fourth, used by
    // the plain chamfer chooser, stays empty.
    buildForm(tr("Select Objects"), tr("Select Solid"), tr("Select Face"), QString(), tr("Select Contour"));
}

ChooseObj3DChamferSchemeDlg::~ChooseObj3DChamferSchemeDlg() = default;
