/*
 * Lets the user pick a mirror direction, a centre and whether to keep the original, and passes
 * these to the work-area controller. The constructor builds the radio buttons and gives each pair
 * a default. OK reads the buttons at that moment, so the dialog keeps no separate copy of the
 * choices. It stays open after a mirror, and closing it only hides it, so the choices are still
 * there when it is shown again.
 */
#include "internal/MirrorDlg.h"

#include "internal/EditModals.h"
#include "internal/EditNames.h"
#include "internal/DialogFrame.h"

#include <widgets/MenuTitleWdg.h>
#include <workarea/DesignAreaController.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QRadioButton *choice(QWidget *parent, QVBoxLayout *column, const char *name, const QString &text)
{
    // Parented to the widget whose layout it joins, so Qt deletes the button together with it.
    auto *b = new QRadioButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(20);
    column->addWidget(b);
    return b;
}

// Builds a captioned box, adds it to the row and returns its inner layout. The caption comes back
// through label, and its parent is the box, which is how the constructor finds the parent for the
// radio buttons.
QVBoxLayout *choiceColumn(QWidget *parent, QVBoxLayout *row, const char *name, QLabel *&label,
                          const char *labelName, const QString &text)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    auto *column = new QVBoxLayout(w);
    column->setSpacing(12);
    column->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(text, w);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setMinimumHeight(20);
    column->addWidget(label);
    row->addWidget(w);
    return column;
}

} // namespace

MirrorDlg::MirrorDlg(QWidget *parent) : BaseRoundedWgt(parent)
{
    setObjectName(QStringLiteral("MirrorDlg"));
    resize(280, 330);
    setFixedWidth(280);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(10);
    outer->setContentsMargins(16, 16, 16, 16);
    MenuTitleWdg *title = editing::addTitleBar(this, outer, tr("Mirror"), 32);
    connect(title, &MenuTitleWdg::sigCloseWindow, this, &MirrorDlg::sltCloseWindow);
    // The two choices one above the other: side by side their captions do not fit 280 px.
    auto *row = new QVBoxLayout;
    row->setSpacing(12);
    QLabel *label = nullptr;
    QVBoxLayout *direction =
        choiceColumn(this, row, "widget", label, "label", tr("Direction"));
    m_horizontal = choice(label->parentWidget(), direction, "radioButton_horizontal",
                          tr("Horizontal"));
    m_vertical = choice(label->parentWidget(), direction, "radioButton_vertical", tr("Vertical"));
    // Reuses label, which now points to the second caption. The direction buttons had to be
    // created before this line, or they would land in the wrong box.
    QVBoxLayout *centre = choiceColumn(this, row, "widget_2", label, "label_2", tr("Center"));
    label->setFixedHeight(20);
    m_objectCentre =
        choice(label->parentWidget(), centre, "radioButton_image", tr("Object Center"));
    m_stockCentre = choice(label->parentWidget(), centre, "radioButton_rough", tr("Stock Center"));
    outer->addLayout(row);
    m_copy = new QCheckBox(tr("Create Copy"), this);
    m_copy->setObjectName(QStringLiteral("checkBox_copy"));
    m_copy->setMinimumHeight(20);
    outer->addWidget(m_copy);
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("widget_3"));
    bottom->setMinimumHeight(32);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->addStretch();
    auto *ok = new QPushButton(tr("OK"), bottom);
    ok->setObjectName(QStringLiteral("btnMirrorOK"));
    ok->setMinimumSize(80, 32);
    bottomRow->addWidget(ok);
    outer->addWidget(bottom);
    connect(ok, &QPushButton::clicked, this, &MirrorDlg::on_btnMirrorOK_clicked);

    // One exclusive group for each pair: choosing a centre leaves the direction alone. The groups
    // only manage the buttons; the widgets own them.
    auto *directions = new QButtonGroup(this);
    directions->addButton(m_horizontal);
    directions->addButton(m_vertical);
    auto *centres = new QButtonGroup(this);
    centres->addButton(m_objectCentre);
    centres->addButton(m_stockCentre);
    // With one button of each pair checked from the start, OK can read a single button per pair,
    // and "not horizontal" means vertical.
    m_horizontal->setChecked(true);
    m_objectCentre->setChecked(true);
}

MirrorDlg::~MirrorDlg() = default;

void MirrorDlg::on_btnMirrorOK_clicked()
{
    DesignAreaController *controller = DesignAreaController::instance();
    // An empty selection ends in a warning and the dialog stays open, so the user can select
    // something and press OK again.
    if (controller->selectedMeshes().empty()) {
        EditModals::warnNoSelection(this);
        return;
    }
    // The first two flags stand for the checked button of each pair: Vertical with Stock Center
    // and no copy gives false, false, false.
    controller->edits().mirrorSelection(m_horizontal->isChecked(), m_objectCentre->isChecked(),
                                        m_copy->isChecked());
}

void MirrorDlg::sltCloseWindow()
{
    // Tells the listener by name which dialog is closing. The dialog is hidden, not deleted, so
    // pointers to it stay valid.
    emit sigcloseBtnCheckable(QString::fromLatin1(EditNames::kMirrorDlg));
    hide();
}

void MirrorDlg::paintEvent(QPaintEvent *) { editing::paintStyledBackground(this); }
