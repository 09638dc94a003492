/*
 * Builds a small form in code and turns its values into one call that arrays the selected meshes.
 * The form takes a gap along X and along Y, then either typed counts of columns and rows or a fill
 * of the stock. The two radio buttons show or hide the count fields and nothing more. OK reads all
 * values at the click and hands them to the design area's edits, which do the arraying; the one
 * thing tested here is that something is selected.
 */
#include "internal/ArrayDlg.h"

#include "internal/EditModals.h"
#include "internal/EditNames.h"
#include "internal/DialogFrame.h"

#include <widgets/MenuTitleWdg.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <workarea/DesignAreaController.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ArrayDlg::ArrayDlg(QWidget *parent) : BaseRoundedWgt(parent)
{
    setObjectName(QStringLiteral("ArrayDlg"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(280, 384);
    setFixedWidth(280);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->setContentsMargins(16, 16, 16, 16);
    MenuTitleWdg *title = editing::addTitleBar(this, column, tr("Array"), 32);
    connect(title, &MenuTitleWdg::sigCloseWindow, this, &ArrayDlg::sltCloseWindow);
    auto *spacing = new QLabel(tr("Spacing"), this);
    spacing->setObjectName(QStringLiteral("label"));
    spacing->setMinimumHeight(18);
    column->addWidget(spacing);
    m_gapX = editing::axisField(this, QStringLiteral("lineEdt_ArrayIneral_X"), QStringLiteral("X"));
    m_gapY = editing::axisField(this, QStringLiteral("lineEdt_ArrayIneral_Y"), QStringLiteral("Y"));
    for (UnitDoubleSpinBox *f : {m_gapX, m_gapY}) {
        f->setDecimals(3);
        f->setAllowNegative(false);
        column->addWidget(f);
    }
    auto *number = new QLabel(tr("Number of arrays"), this);
    number->setObjectName(QStringLiteral("label_6"));
    number->setMinimumHeight(20);
    column->addWidget(number);
    auto *modes = new QHBoxLayout;
    // The two modes exclude each other because radio buttons with the same parent are
    // auto-exclusive. Custom starts checked, which matches the count fields starting visible.
    m_custom = new QRadioButton(tr("Custom"), this);
    m_custom->setObjectName(QStringLiteral("rbnCustom"));
    m_custom->setMinimumHeight(18);
    m_custom->setChecked(true);
    m_fill = new QRadioButton(tr("Filling Stock"), this);
    m_fill->setObjectName(QStringLiteral("rbnFillStock"));
    m_fill->setMinimumHeight(20);
    modes->addWidget(m_custom);
    modes->addWidget(m_fill);
    column->addLayout(modes);
    m_columns = editing::axisField(this, QStringLiteral("lineEdt_Array_X"), QStringLiteral("X"));
    m_rows = editing::axisField(this, QStringLiteral("lineEdt_Array_Y"), QStringLiteral("Y"));
    for (UnitDoubleSpinBox *f : {m_columns, m_rows}) {
        // Counts are whole numbers, so these fields get no decimals and an emptied unit text.
        f->setDecimals(0);
        f->setAllowNegative(false);
        f->setUnitText(QString());
        column->addWidget(f);
    }
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("widget"));
    bottom->setMinimumHeight(32);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(row->contentsMargins().left(), 0, 0, 0);
    row->addStretch();
    auto *ok = new QPushButton(tr("OK"), bottom);
    ok->setObjectName(QStringLiteral("btnArrayOK"));
    ok->setMinimumSize(80, 32);
    row->addWidget(ok);
    column->addWidget(bottom);
    connect(ok, &QPushButton::clicked, this, &ArrayDlg::on_btnArrayOK_clicked);
    connect(m_custom, &QRadioButton::clicked, this, &ArrayDlg::on_rbnCustom_clicked);
    connect(m_fill, &QRadioButton::clicked, this, &ArrayDlg::on_rbnFillStock_clicked);
}

ArrayDlg::~ArrayDlg() = default;

void ArrayDlg::on_rbnCustom_clicked()
{
    if (!m_custom->isChecked())
        return;
    m_columns->show();
    m_rows->show();
}

void ArrayDlg::on_rbnFillStock_clicked()
{
    if (!m_fill->isChecked())
        return;
    m_columns->hide();
    m_rows->hide();
}

// Text that is not a number converts to 0. Rows go before columns in the call: 3 in the X field
// and 2 in the Y field arrive as rows 2, columns 3. The counts are passed even while hidden, so
// the last argument tells which mode applies. The dialog stays open afterwards.
void ArrayDlg::on_btnArrayOK_clicked()
{
    DesignAreaController *controller = DesignAreaController::instance();
    if (controller->selectedMeshes().empty()) {
        EditModals::warnNoSelection(this);
        return;
    }
    const float gapX = m_gapX->valueText().toFloat();
    const float gapY = m_gapY->valueText().toFloat();
    const int rows = m_rows->valueText().toInt();
    const int columns = m_columns->valueText().toInt();
    controller->edits().arrayModels(gapX, gapY, rows, columns, m_fill->isChecked());
}

// The dialog is hidden, not destroyed, so its fields keep their values for the next opening.
void ArrayDlg::sltCloseWindow()
{
    emit sigcloseBtnCheckable(QString::fromLatin1(EditNames::kArrayDlg));
    hide();
}

void ArrayDlg::paintEvent(QPaintEvent *) { editing::paintStyledBackground(this); }
