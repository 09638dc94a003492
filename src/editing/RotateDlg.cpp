/*
 * Shows the global angles of the three axes and sends turns about X, Y and Z as deltas in degrees,
 * keeping no orientation itself. The relative fields are input for a single turn: a finished edit
 * is read, the fields return to zero and the delta goes out through sigRotateDelta. The
 * quarter-turn buttons send the same signal without touching the fields. The global labels change
 * only when setGlobalAngles is called, so whoever carries out a turn has to report the result
 * back.
 */
#include "RotateDlg.h"

#include "internal/EditNames.h"
#include "internal/DialogFrame.h"
#include "internal/EditingResources.h"

#include <widgets/MenuTitleWdg.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

RotateDlg::RotateDlg(QWidget *parent) : BaseRoundedWgt(parent)
{
    setObjectName(QStringLiteral("RotateDlg"));
    registerEditingResources();
    resize(409, 300);
    setMinimumSize(280, 300);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->setContentsMargins(16, 16, 16, 16);
    MenuTitleWdg *title = editing::addTitleBar(this, column, tr("Rotation(R)"), 32);
    connect(title, &MenuTitleWdg::sigCloseWindow, this, &RotateDlg::sltCloseWindow);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    auto *global = new QLabel(tr("Global"), this);
    global->setObjectName(QStringLiteral("label"));
    global->setMinimumWidth(60);
    global->setMaximumHeight(20);
    auto *relative = new QLabel(tr("Relative"), this);
    relative->setObjectName(QStringLiteral("label_2"));
    relative->setMinimumWidth(90);
    relative->setMaximumHeight(20);
    grid->addWidget(global, 0, 1);
    grid->addWidget(relative, 0, 2);

    // One entry per axis, in the order X, Y, Z that the index k stands for throughout the class.
    // The field and button names go by the plane in which the turn happens, so the X row carries
    // YZ.
    struct Row
    {
        const char *letter, *label, *angle, *field, *minus, *plus, *colour;
    };
    const Row rows[3] = {
        {"X", "label_x", "label_xAngle", "lineEdt_Rotate_YZ", "btnRotate_subYZ",
         "btnRotate_addYZ", "#F33232"},
        {"Y", "label_y", "label_yAngle", "lineEdt_Rotate_XZ", "btnRotate_subXZ",
         "btnRotate_addXZ", "#18CB59"},
        {"Z", "label_z", "label_zAngle", "lineEdt_Rotate_XY", "btnRotate_subXY",
         "btnRotate_addXY", "#1777FC"},
    };
    for (int k = 0; k < 3; ++k) {
        const Row &r = rows[k];
        m_axis[k] = new QLabel(QString::fromLatin1(r.letter), this);
        m_axis[k]->setObjectName(QString::fromLatin1(r.label));
        m_axis[k]->setStyleSheet(QStringLiteral("color: %1;\nfont-size: 13px;\nfont-style: "
                                                "normal;\nfont-weight: 600;\nline-height: normal;")
                                     .arg(QLatin1String(r.colour)));
        if (k == 0)
            m_axis[k]->setMaximumWidth(12);
        m_global[k] = new QLabel(QStringLiteral("0.00°"), this);
        m_global[k]->setObjectName(QString::fromLatin1(r.angle));
        m_fields[k] = new UnitDoubleSpinBox(this);
        m_fields[k]->setObjectName(QString::fromLatin1(r.field));
        m_fields[k]->setMinimumSize(90, 32);
        m_fields[k]->setUnitText(QStringLiteral("°"));
        m_fields[k]->setDirectionText(QString::fromLatin1(r.letter));
        // Allows up to two full turns either way in one entry.
        m_fields[k]->setRange(-720, 720);
        for (int plus = 0; plus < 2; ++plus) {
            auto *b = new QPushButton(plus ? QStringLiteral("+90°") : QStringLiteral("-90°"), this);
            b->setObjectName(QString::fromLatin1(plus ? r.plus : r.minus));
            b->setMinimumSize(54, 32);
            const float step = plus ? 90.0f : -90.0f;
            // k and step are captured by value because both are gone once the loop moves on. The
            // minus button of the Y row, with k = 1, sends (0, -90, 0).
            connect(b, &QPushButton::clicked, this, [this, k, step] {
                emit sigRotateDelta(k == 0 ? step : 0.0f, k == 1 ? step : 0.0f,
                                    k == 2 ? step : 0.0f);
            });
            m_turn[k][plus] = b;
        }
        grid->addWidget(m_axis[k], k + 1, 0);
        grid->addWidget(m_global[k], k + 1, 1);
        grid->addWidget(m_fields[k], k + 1, 2);
        grid->addWidget(m_turn[k][0], k + 1, 3);
        grid->addWidget(m_turn[k][1], k + 1, 4);
    }
    column->addLayout(grid);
    auto *reset = new QPushButton(QIcon(QStringLiteral(":/images/MenuImage/rotation_reset.svg")),
                                  tr("Restore Initial Orientation"), this);
    reset->setObjectName(QStringLiteral("btn_Reset"));
    reset->setMinimumSize(248, 32);
    reset->setMaximumHeight(32);
    reset->setIconSize(QSize(16, 16));
    column->addWidget(reset);
    connect(reset, &QPushButton::clicked, this, &RotateDlg::sigResetOrientation);
    resetRelativeAngles();
    setGlobalAngles(0, 0, 0);
    // editingFinished gives one turn per completed entry; reacting to each value change could turn
    // by 4 and then by 45 while 45 is being typed.
    for (UnitDoubleSpinBox *f : m_fields)
        connect(f, &UnitDoubleSpinBox::editingFinished, this, &RotateDlg::sltAngleChanged);
}

RotateDlg::~RotateDlg() = default;

void RotateDlg::setGlobalAngles(float x, float y, float z)
{
    const float angles[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        // Without this, a tiny negative angle would be printed as "-0.00". So -0.003 becomes 0.00,
        // while -0.006 is kept and shown as -0.01.
        const double a = std::abs(angles[k]) < 0.005f ? 0.0 : static_cast<double>(angles[k]);
        m_global[k]->setText(QStringLiteral("%1°").arg(a, 0, 'f', 2));
    }
}

// Signals are blocked so that setting a field to zero is not reported as a change of value.
void RotateDlg::resetRelativeAngles()
{
    for (UnitDoubleSpinBox *f : m_fields) {
        const QSignalBlocker block(f);
        f->setValue(0.0);
    }
}

// Hides the X and Y rows and leaves Z, the one axis a flat drawing turns about; passing false
// brings them back.
void RotateDlg::set2DMode(bool flat)
{
    for (int k = 0; k < 2; ++k)
        for (QWidget *w : std::initializer_list<QWidget *>{m_axis[k], m_global[k], m_fields[k],
                                                           m_turn[k][0], m_turn[k][1]})
            w->setVisible(!flat);
    // Lifts the height limits, including the minimum of 300 from the constructor, so the dialog
    // can shrink to the remaining rows. 16777215 is Qt's value for no maximum. The layout is
    // activated before adjustSize so that the new size is worked out from the rows now visible.
    setMinimumHeight(0);
    setMaximumHeight(16777215);
    layout()->activate();
    adjustSize();
}

// Finds the edited axis by sender(), so the other two deltas stay zero: 30 entered in the Y field
// sends (0, 30, 0). Called without a sender it sends nothing.
void RotateDlg::sltAngleChanged()
{
    float delta[3] = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 3; ++k)
        if (sender() == m_fields[k])
            delta[k] = editing::shownValue(m_fields[k]);
    // The value has been read by now. Clearing the fields before the signal means that receivers
    // already see them at zero and the next entry starts a fresh turn.
    resetRelativeAngles();
    // Leaving a field that still holds zero also finishes an edit; the threshold keeps that from
    // being sent as a turn.
    if (std::abs(delta[0]) >= 1e-4f || std::abs(delta[1]) >= 1e-4f || std::abs(delta[2]) >= 1e-4f)
        emit sigRotateDelta(delta[0], delta[1], delta[2]);
}

void RotateDlg::sltCloseWindow()
{
    emit sigcloseBtnCheckable(QString::fromLatin1(EditNames::kRotateDlg));
    hide();
}

void RotateDlg::paintEvent(QPaintEvent *) { editing::paintStyledBackground(this); }
