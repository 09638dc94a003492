/*
 * Lays out the levelling form in code, shows the area with a step per axis, and reports the chosen
 * grid by signal. setLevelingArea keeps the four limits as numbers, and a change in a point
 * drop-down works out that axis' step again from them. OK turns the drop-down texts into integers
 * and emits them; Cancel emits its own signal and closes. The constructor wires the signals before
 * it fills the drop-downs, so filling them already runs the step handlers.
 */
#include "OperationDetailsCfgAutoLevelingDlg.h"

#include "internal/SubDialogFrame.h"

#include <widgets/CusComboBox.h>
#include <widgets/MenuTitleWdg.h>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Two fixed decimals, 33.333 giving 33.33. QString::number ignores the locale, so the decimal
// separator is a point in every language.
QString gridNumber(double value)
{
    return QString::number(value, 'f', 2);
}

// The span shared out over the points, as the machine's own set-up shows it: 100 mm with 5
// points reads 20.00. The machine spaces the probes itself (the ends included).
QString gridStep(double span, const QString &points)
{
    // An empty or non-numeric text converts to 0, and the step then reads 0.00 instead of dividing
    // by zero.
    const int n = points.toInt(nullptr, 10);
    return gridNumber(n > 0 ? span / n : 0.0);
}

} // namespace

OperationDetailsCfgAutoLevelingDlg::OperationDetailsCfgAutoLevelingDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OperationDetailsCfgAutoLevelingDlg"));
    resize(577, 412);
    // Minimum and maximum height are both 412, so only the width can change, from 500 upwards.
    setMinimumSize(500, 412);
    setMaximumHeight(412);
    // Set while the window is still hidden, because changing window flags on a visible widget
    // hides it. On Windows, Qt also needs the frameless flag for the translucent background to
    // work.
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    jobui::internal::SubDialogFrame::install(this);
    auto *layout = new QVBoxLayout(this);
    widget_title = jobui::internal::addTitleBar(this, layout);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("widget_3"));
    auto *parts = new QVBoxLayout(content);
    parts->setContentsMargins(24, 24, 24, 0);
    parts->setSpacing(24);
    auto *heightRow = new QWidget(content);
    heightRow->setObjectName(QStringLiteral("widget_5"));
    heightRow->setMinimumHeight(32);
    heightRow->setMaximumHeight(34);
    auto *heightLayout = new QHBoxLayout(heightRow);
    heightLayout->setContentsMargins(0, 0, 0, 0);
    label_ClearanceHeight = new QLabel(heightRow);
    label_ClearanceHeight->setObjectName(QStringLiteral("label_ClearanceHeight"));
    comboBox_ClearanceHeight = new CusComboBox(heightRow);
    comboBox_ClearanceHeight->setObjectName(QStringLiteral("comboBox_ClearanceHeight"));
    comboBox_ClearanceHeight->setMinimumSize(71, 32);
    heightLayout->addWidget(label_ClearanceHeight);
    heightLayout->addWidget(comboBox_ClearanceHeight);
    heightLayout->addStretch();
    parts->addWidget(heightRow);
    auto *line = new QLabel(content);
    line->setObjectName(QStringLiteral("label_line"));
    line->setMaximumHeight(1);
    parts->addWidget(line);

    auto *table = new QWidget(content);
    table->setObjectName(QStringLiteral("widget_4"));
    table->setMaximumHeight(364);
    auto *grid = new QGridLayout(table);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(24);
    // Creates a table label, places it in the grid and returns it. It captures locals by
    // reference, so it may only be used inside this constructor.
    const auto label = [&](const char *name, const QString &text, int row, int column) {
        auto *l = new QLabel(text, table);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignCenter);
        l->setMaximumHeight(16);
        grid->addWidget(l, row, column);
        return l;
    };
    const char *const headerNames[4] = {"label_AutoLeveling_Min", "label_AutoLeveling_Max",
                                        "label_label_AutoLeveling_Step", "label_label_AutoLeveling_Points"};
    // Captions start in column 1, since column 0 holds the axis labels; their texts come from
    // retranslate.
    for (int c = 0; c < 4; ++c)
        headers[c] = label(headerNames[c], QString(), 0, c + 1);
    for (const char *name : {"label_AutoLevelingX", "label_AutoLevelingY"}) {
        // Character 18 is the last one of either name, right after the 18 characters of
        // "label_AutoLeveling", so X goes to row 1 and Y to row 2. Renaming the labels would break
        // this test.
        QLabel *axis = label(name, QString(), name[18] == 'X' ? 1 : 2, 0);
        // Lifts the 16 high cap set by the helper, so the label can take its 24 by 24 size.
        axis->setMaximumHeight(QWIDGETSIZE_MAX);
        axis->setFixedSize(24, 24);
    }
    label_AutoLeveling_MinX = label("label_AutoLeveling_MinX", QStringLiteral("0"), 1, 1);
    label_AutoLeveling_MaxX = label("label_AutoLeveling_MaxX", QStringLiteral("0"), 1, 2);
    label_AutoLeveling_StepX = label("label_AutoLeveling_StepX", QStringLiteral("0"), 1, 3);
    label_AutoLeveling_MinY = label("label_AutoLeveling_MinY", QStringLiteral("0"), 2, 1);
    label_AutoLeveling_MaxY = label("label_AutoLeveling_MaxY", QStringLiteral("0"), 2, 2);
    label_AutoLeveling_StepY = label("label_AutoLeveling_StepY", QStringLiteral("0"), 2, 3);
    comboBox_Ponints_X = new CusComboBox(table);
    comboBox_Ponints_X->setObjectName(QStringLiteral("comboBox_Ponints_X"));
    comboBox_Ponints_Y = new CusComboBox(table);
    comboBox_Ponints_Y->setObjectName(QStringLiteral("comboBox_Ponints_Y"));
    for (CusComboBox *box : {comboBox_Ponints_X, comboBox_Ponints_Y})
        box->setFixedSize(71, 32);
    grid->addWidget(comboBox_Ponints_X, 1, 4, Qt::AlignCenter);
    grid->addWidget(comboBox_Ponints_Y, 2, 4, Qt::AlignCenter);
    parts->addWidget(table);
    layout->addWidget(content, 1);

    // Fills the two button pointers, which the loop and the connections below dereference.
    QWidget *bottom = jobui::internal::addButtonStrip(
        this, layout, "widget_2", pushButton_AutoLeveling_Cancel, "pushButton_AutoLeveling_Cancel",
        btnTxtMain_AutoLeveling_OK, "btnTxtMain_AutoLeveling_OK");
    bottom->setFixedHeight(72);
    for (QPushButton *b : {pushButton_AutoLeveling_Cancel, btnTxtMain_AutoLeveling_OK}) {
        b->setFixedWidth(104);
        b->setMinimumHeight(32);
    }

    // The slot names fit Qt's automatic connection pattern, but the wiring is done by hand; adding
    // connectSlotsByName would make each button click run its slot twice.
    connect(btnTxtMain_AutoLeveling_OK, &QPushButton::clicked, this,
            &OperationDetailsCfgAutoLevelingDlg::on_btnTxtMain_AutoLeveling_OK_clicked);
    connect(pushButton_AutoLeveling_Cancel, &QPushButton::clicked, this,
            &OperationDetailsCfgAutoLevelingDlg::on_pushButton_AutoLeveling_Cancel_clicked);
    // The handlers take the item's text, so the index is translated here. An index of -1 gives an
    // empty text and thus a step of 0.00.
    connect(comboBox_Ponints_X, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { on_comboBox_Ponints_X_currentIndexChanged(comboBox_Ponints_X->itemText(index)); });
    connect(comboBox_Ponints_Y, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { on_comboBox_Ponints_Y_currentIndexChanged(comboBox_Ponints_Y->itemText(index)); });
    retranslate();
    comboBox_ClearanceHeight->addItems({QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("15"),
                                        QStringLiteral("30")});
    // The first item added to an empty drop-down becomes current and triggers the handler. The
    // limits are still 0 then, so the step labels change from "0" to "0.00".
    const QStringList counts{QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("15")};
    comboBox_Ponints_X->addItems(counts);
    comboBox_Ponints_Y->addItems(counts);
    // Index 1 selects a clearance height of 5 and 5 points on each axis.
    for (CusComboBox *box : {comboBox_ClearanceHeight, comboBox_Ponints_X, comboBox_Ponints_Y})
        box->setCurrentIndex(1);
}

OperationDetailsCfgAutoLevelingDlg::~OperationDetailsCfgAutoLevelingDlg() = default;

void OperationDetailsCfgAutoLevelingDlg::retranslate()
{
    setWindowTitle(tr("Dialog"));
    widget_title->setTitle(tr("Auto Leveling Config"));
    label_ClearanceHeight->setText(tr("Clearance Height:"));
    headers[0]->setText(tr("Min"));
    headers[1]->setText(tr("Max"));
    headers[2]->setText(tr("Step"));
    headers[3]->setText(tr("Points"));
    pushButton_AutoLeveling_Cancel->setText(tr("Cancel"));
    btnTxtMain_AutoLeveling_OK->setText(tr("OK"));
}

void OperationDetailsCfgAutoLevelingDlg::changeEvent(QEvent *event)
{
    // Only the captions are set again; the numbers and the drop-down choices survive a language
    // change.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Can be called again whenever the area changes. The limits are stored unrounded beside their
// two-decimal labels, so later steps are not worked out from rounded text. With X from 0 to 100
// and 5 points the step reads 20.00; choosing 3 points afterwards gives 33.33 from the stored
// limits.
void OperationDetailsCfgAutoLevelingDlg::setLevelingArea(double xMin, double yMin, double xMax, double yMax)
{
    label_AutoLeveling_MinX->setText(gridNumber(xMin));
    label_AutoLeveling_MinY->setText(gridNumber(yMin));
    label_AutoLeveling_MaxX->setText(gridNumber(xMax));
    label_AutoLeveling_MaxY->setText(gridNumber(yMax));
    m_dXMin = xMin;
    m_dYMin = yMin;
    m_dXMax = xMax;
    m_dYMax = yMax;
    label_AutoLeveling_StepX->setText(gridStep(xMax - xMin, comboBox_Ponints_X->currentText()));
    label_AutoLeveling_StepY->setText(gridStep(yMax - yMin, comboBox_Ponints_Y->currentText()));
}

void OperationDetailsCfgAutoLevelingDlg::on_comboBox_Ponints_X_currentIndexChanged(const QString &arg1)
{
    label_AutoLeveling_StepX->setText(gridStep(m_dXMax - m_dXMin, arg1));
}

void OperationDetailsCfgAutoLevelingDlg::on_comboBox_Ponints_Y_currentIndexChanged(const QString &arg1)
{
    label_AutoLeveling_StepY->setText(gridStep(m_dYMax - m_dYMin, arg1));
}

void OperationDetailsCfgAutoLevelingDlg::on_btnTxtMain_AutoLeveling_OK_clicked()
{
    // Emitted before accept(), so directly connected receivers run while the dialog is still open.
    emit sigUpdateLevelingConfig(comboBox_Ponints_X->currentText().toInt(nullptr, 10),
                                 comboBox_Ponints_Y->currentText().toInt(nullptr, 10),
                                 comboBox_ClearanceHeight->currentText().toInt(nullptr, 10));
    accept();
}

void OperationDetailsCfgAutoLevelingDlg::on_pushButton_AutoLeveling_Cancel_clicked()
{
    // close() on a visible QDialog also rejects it, so a caller that uses exec() gets Rejected.
    emit sigCloseMaskLayer();
    close();
}
