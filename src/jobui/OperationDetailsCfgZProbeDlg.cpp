/*
 * Lets the user pick the point for a Z probe as a reference origin plus X and Y offsets. The
 * constructor builds the form, then fills in the texts and narrows the offset boxes to the bed
 * size read through the status source. An owner loads a choice with setZProbeConfig, which sets
 * the ranges before the values, and showing the dialog reads the bed size again. OK sends the
 * widgets' contents as a signal and closes; nothing is stored outside the widgets.
 */
#include "OperationDetailsCfgZProbeDlg.h"

#include "internal/SubDialogFrame.h"

#include <machine/CNCStateManager.h>
#include <widgets/MenuTitleWdg.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// An empty source falls back to the machine state singleton. The source is kept as a callable, not
// a snapshot, so each range update sees the status of that moment.
OperationDetailsCfgZProbeDlg::OperationDetailsCfgZProbeDlg(QWidget *parent, StatusSource source)
    : QDialog(parent)
    , status(source ? std::move(source) : StatusSource([] { return CNCStateManager::instance().machineStatus(); }))
{
    setObjectName(QStringLiteral("OperationDetailsCfgZProbeDlg"));
    resize(500, 291);
    setMinimumSize(500, 291);
    // Minimum and maximum height are equal, so only the width can grow.
    setMaximumHeight(291);
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    jobui::internal::SubDialogFrame::install(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 0);
    widget_title = jobui::internal::addTitleBar(this, layout);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("widget_3"));
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(24, 26, 24, 0);
    rows->setSpacing(24);
    auto *radios = new QHBoxLayout;
    radios->setSpacing(22);
    rbWorkOrigin = new QRadioButton(content);
    rbWorkOrigin->setObjectName(QStringLiteral("rbWorkOrigin"));
    rbPathOrigin = new QRadioButton(content);
    rbPathOrigin->setObjectName(QStringLiteral("rbPathOrigin"));
    for (QRadioButton *r : {rbWorkOrigin, rbPathOrigin}) {
        r->setMinimumHeight(17);
        radios->addWidget(r);
    }
    radios->addStretch();
    // Radio buttons with the same parent exclude each other, so checking one clears the other and
    // exactly one stays chosen from here on.
    rbPathOrigin->setChecked(true);
    rows->addLayout(radios);
    auto *offsets = new QHBoxLayout;
    // Label and box are taken as references to pointers so that the helper fills the member
    // variables themselves.
    const auto offset = [&](QLabel *&label, const char *labelName, UnitDoubleSpinBox *&box, const char *boxName) {
        label = new QLabel(content);
        label->setObjectName(QLatin1String(labelName));
        box = new UnitDoubleSpinBox(content);
        box->setObjectName(QLatin1String(boxName));
        box->setFixedSize(96, 32);
        box->setUnitText(QString());
        box->setDecimals(2);
        box->setValue(0);
        offsets->addWidget(label);
        offsets->addWidget(box);
    };
    // label_WorkOrigin and label_PathOrigin caption the X and Y offset boxes, not the two origins;
    // the radio buttons name those.
    offset(label_WorkOrigin, "label_WorkOrigin", doubleSpin_XOffset, "doubleSpin_XOffset");
    offset(label_PathOrigin, "label_PathOrigin", doubleSpin_YOffset, "doubleSpin_YOffset");
    offsets->addStretch();
    rows->addLayout(offsets);
    layout->addWidget(content, 1);

    QWidget *bottom = jobui::internal::addButtonStrip(
        this, layout, "widget_5", pushButton_ZProbe_Cancel, "pushButton_ZProbe_Cancel",
        btnTxtMain_ZProbe_OK, "btnTxtMain_ZProbe_OK");
    bottom->setMaximumHeight(72);
    for (QPushButton *b : {pushButton_ZProbe_Cancel, btnTxtMain_ZProbe_OK})
        b->setMinimumSize(104, 32);
    connect(btnTxtMain_ZProbe_OK, &QPushButton::clicked, this,
            &OperationDetailsCfgZProbeDlg::on_btnTxtMain_ZProbe_OK_clicked);
    connect(pushButton_ZProbe_Cancel, &QPushButton::clicked, this,
            &OperationDetailsCfgZProbeDlg::on_pushButton_ZProbe_Cancel_clicked);
    // This dereferences the title bar, labels and buttons, so it has to follow their creation.
    retranslate();
    applyBedRange();
}

OperationDetailsCfgZProbeDlg::~OperationDetailsCfgZProbeDlg() = default;

void OperationDetailsCfgZProbeDlg::retranslate()
{
    setWindowTitle(tr("Dialog"));
    widget_title->setTitle(tr("Z Probe Config"));
    rbWorkOrigin->setText(tr("Work Origin"));
    rbPathOrigin->setText(tr("Path Origin"));
    label_WorkOrigin->setText(tr("X Offset:"));
    label_PathOrigin->setText(tr("Y Offset:"));
    pushButton_ZProbe_Cancel->setText(tr("Cancel"));
    btnTxtMain_ZProbe_OK->setText(tr("OK"));
}

void OperationDetailsCfgZProbeDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void OperationDetailsCfgZProbeDlg::applyBedRange()
{
    // The probe point is a place on the bed: an offset never reaches past it from either origin.
    const CNCStatus now = status();
    // A size of zero or less leaves that axis with its earlier range, and each axis is judged
    // alone. A worksizeX of 300 allows offsets from -300 to 300.
    const double x = now.geometry.worksizeX;
    const double y = now.geometry.worksizeY;
    if (x > 0)
        doubleSpin_XOffset->setRange(-x, x);
    if (y > 0)
        doubleSpin_YOffset->setRange(-y, y);
}

void OperationDetailsCfgZProbeDlg::setZProbeConfig(int index, double x, double y)
{
    if (index == 1)
        rbWorkOrigin->setChecked(true);
    else if (index == 2)
        rbPathOrigin->setChecked(true);
    // The range comes before the values so that they are judged against the current bed, not a
    // range left from an earlier status. The offsets are applied even when the index keeps the
    // origin choice.
    applyBedRange();
    doubleSpin_XOffset->setValue(x);
    doubleSpin_YOffset->setValue(y);
}

void OperationDetailsCfgZProbeDlg::showEvent(QShowEvent *event)
{
    applyBedRange();
    QDialog::showEvent(event);
}

void OperationDetailsCfgZProbeDlg::on_btnTxtMain_ZProbe_OK_clicked()
{
    const int index = rbPathOrigin->isChecked() ? 2 : 1;
    emit sigZProbeConfigured(index, doubleSpin_XOffset->value(), doubleSpin_YOffset->value());
    close();
}

void OperationDetailsCfgZProbeDlg::on_pushButton_ZProbe_Cancel_clicked()
{
    // Nothing is rolled back: edited values stay in the widgets until setZProbeConfig replaces
    // them.
    emit sigCloseMaskLayer();
    close();
}
