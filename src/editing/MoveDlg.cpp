/*
 * Shows the selection's position and turns edits, anchor choices and the two align buttons into
 * signals. The work area feeds positions in through setPosition, and an edit is compared with that
 * stored position before it goes out as a move. Anchor buttons and the anchor number are converted
 * both ways. Centre-to-centre is a mode of its own: it locks the fields, changes the application's
 * cursor and the controller's interaction mode, and must be left through leaveCenterToCenter so
 * that these are restored.
 */
#include "MoveDlg.h"

#include "internal/EditNames.h"
#include "internal/DialogFrame.h"
#include "internal/EditingResources.h"

#include <widgets/MenuTitleWdg.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <workarea/DesignAreaController.h>

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Used both for the fields' range and in shownText; the two must agree, or an untouched field
// would look edited.
constexpr float kLimit = 500.0f;

// The text a field shows for the value: clamped to the field's range, 2 decimals.
QString shownText(float value)
{
    // 12.3456 becomes "12.35", and 623.4 becomes "500.00", the same as the field can show.
    return QString::number(std::clamp(value, -kLimit, kLimit), 'f', 2);
}

QRadioButton *anchorButton(QWidget *parent, const char *name)
{
    auto *b = new QRadioButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(16, 16);
    return b;
}

QLabel *lineLabel(QWidget *parent, const char *name, bool vertical)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    if (vertical) {
        l->setMinimumSize(2, 15);
        l->setFixedWidth(2);
    } else {
        l->setMinimumSize(20, 2);
        l->setFixedHeight(2);
    }
    return l;
}

} // namespace

MoveDlg::MoveDlg(QWidget *parent) : BaseRoundedWgt(parent)
{
    setObjectName(QStringLiteral("MoveDlg"));
    // Runs before the dialog uses any resource path. The registration happens once per program
    // run, however many dialogs are made.
    registerEditingResources();
    resize(280, 452);
    setMaximumWidth(280);
    auto *grid = new QVBoxLayout(this);
    grid->setSpacing(12);
    grid->setContentsMargins(16, 16, 16, 16);
    m_title = editing::addTitleBar(this, grid, tr("Move(M)"), 32);
    connect(m_title, &MenuTitleWdg::sigCloseWindow, this, &MoveDlg::sltCloseWindow);

    auto *anchors = new QWidget(this);
    anchors->setObjectName(QStringLiteral("widget"));
    anchors->setFixedHeight(80);
    auto *anchorRow = new QHBoxLayout(anchors);
    anchorRow->setSpacing(15);
    anchorRow->setContentsMargins(0, 0, 0, 0);
    auto *diagram = new QWidget(anchors);
    diagram->setObjectName(QStringLiteral("wgtSetOriginPt"));
    diagram->setFixedSize(80, 80);
    auto *rows = new QVBoxLayout(diagram);
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 0);
    // The index is part of the anchor number: 0 centre, 1 left top, 2 left bottom, 3 right top, 4
    // right bottom. Reordering the array would change what emitAnchor sends, while the layout
    // below can be arranged freely.
    m_plane[0] = anchorButton(diagram, "radioButton_center");
    m_plane[1] = anchorButton(diagram, "radioButton_leftTop");
    m_plane[2] = anchorButton(diagram, "radioButton_leftBottom");
    m_plane[3] = anchorButton(diagram, "radioButton_rightTop");
    m_plane[4] = anchorButton(diagram, "radioButton_rightBottom");
    auto *top = new QHBoxLayout;
    top->addWidget(m_plane[1]);
    top->addWidget(lineLabel(diagram, "label_line", false));
    top->addWidget(m_plane[3]);
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(8, 0, 8, 0);
    middle->addWidget(lineLabel(diagram, "label_line_4", true));
    middle->addStretch();
    middle->addWidget(m_plane[0]);
    middle->addStretch();
    middle->addWidget(lineLabel(diagram, "label_line_5", true));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_plane[2]);
    bottom->addWidget(lineLabel(diagram, "label_line_2", false));
    bottom->addWidget(m_plane[4]);
    rows->addLayout(top);
    rows->addLayout(middle);
    rows->addLayout(bottom);
    // A parent of its own, because Qt makes radio buttons exclusive among those with the same
    // parent. In one widget, choosing a height would uncheck the point in the plane.
    m_heightBox = new QWidget(anchors);
    m_heightBox->setObjectName(QStringLiteral("widget3D"));
    m_heightBox->setMaximumSize(140, 80);
    auto *heights = new QVBoxLayout(m_heightBox);
    heights->setSpacing(8);
    heights->setContentsMargins(0, 0, 0, 0);
    m_height[1] = new QRadioButton(tr("Top"), m_heightBox);
    m_height[1]->setObjectName(QStringLiteral("radioButton_3D_Top"));
    m_height[0] = new QRadioButton(tr("Center"), m_heightBox);
    m_height[0]->setObjectName(QStringLiteral("radioButton_3D_Center"));
    m_height[2] = new QRadioButton(tr("Bottom"), m_heightBox);
    m_height[2]->setObjectName(QStringLiteral("radioButton_3D_Bottom"));
    // Shown as Top, Center, Bottom, though the indices are 1, 0, 2: the index is the level in the
    // anchor number, not the place on screen.
    for (int k : {1, 0, 2}) {
        m_height[k]->setMinimumSize(100, 20);
        heights->addWidget(m_height[k]);
    }
    m_height[1]->setChecked(true);
    anchorRow->addWidget(diagram);
    anchorRow->addWidget(m_heightBox);
    grid->addWidget(anchors);

    const char *names[3] = {"lineEdt_Move_X", "lineEdt_Move_Y", "lineEdt_Move_Z"};
    const char *axes[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k) {
        m_fields[k] = editing::axisField(this, QString::fromLatin1(names[k]),
                                         QString::fromLatin1(axes[k]));
        m_fields[k]->setRange(-kLimit, kLimit);
        grid->addWidget(m_fields[k]);
        // This signal also comes when a field merely loses focus, so the slot has to cope with
        // fields nobody changed.
        connect(m_fields[k], &UnitDoubleSpinBox::editingFinished, this, &MoveDlg::sltPosChanged);
    }

    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("widget_2"));
    auto *buttonRow = new QGridLayout(buttons);
    buttonRow->setSpacing(0);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_btnAlignStock = new QPushButton(tr("Quick Align Stock"), buttons);
    m_btnAlignStock->setObjectName(QStringLiteral("btnAlignStock"));
    m_btnAlignCenter = new QPushButton(tr("Center to Center"), buttons);
    m_btnAlignCenter->setObjectName(QStringLiteral("btnAlignCenter"));
    for (QPushButton *b : {m_btnAlignStock, m_btnAlignCenter})
        b->setMinimumSize(120, 32);
    // One above the other: side by side the captions do not fit the 280 px panel.
    buttonRow->setVerticalSpacing(8);
    buttonRow->addWidget(m_btnAlignStock, 0, 0);
    buttonRow->addWidget(m_btnAlignCenter, 1, 0);
    grid->addWidget(buttons);
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("label_prompt_information"));
    m_prompt->setMinimumHeight(20);
    m_prompt->setWordWrap(true);
    QSizePolicy keep = m_prompt->sizePolicy();
    // The prompt keeps its place while hidden, so the panel does not jump when the mode starts or
    // ends.
    keep.setRetainSizeWhenHidden(true);
    m_prompt->setSizePolicy(keep);
    m_prompt->hide();
    grid->addWidget(m_prompt);
    grid->addStretch();

    connect(m_btnAlignStock, &QPushButton::clicked, this, &MoveDlg::sigAlignStock);
    connect(m_btnAlignCenter, &QPushButton::clicked, this, &MoveDlg::on_btnAlignCenter_clicked);
    // clicked comes from the user only; setChecked does not emit it. That keeps setAnchorMode from
    // sending the anchor it was given back out as a new choice.
    for (QRadioButton *b : m_plane)
        connect(b, &QRadioButton::clicked, this, &MoveDlg::emitAnchor);
    for (QRadioButton *b : m_height)
        connect(b, &QRadioButton::clicked, this, &MoveDlg::emitAnchor);
}

MoveDlg::~MoveDlg()
{
    // The override cursor belongs to the whole application, so a dialog destroyed in the middle of
    // the mode would otherwise leave the pick cursor behind.
    if (m_overrideCursor)
        QApplication::restoreOverrideCursor();
}

UnitDoubleSpinBox *MoveDlg::field(int axis) const { return m_fields[axis]; }

void MoveDlg::setPosition(const float &x, const float &y, const float &z)
{
    // Keeps the position in full, while the fields show it rounded and clamped; sltPosChanged
    // relies on that difference.
    m_position = glm::vec3(x, y, z);
    for (int k = 0; k < 3; ++k) {
        // Blocked so that a position coming from the work area does not set off the fields'
        // signals as if it had been typed.
        const QSignalBlocker block(m_fields[k]);
        m_fields[k]->setValue(static_cast<double>(m_position[k]));
    }
}

void MoveDlg::setAnchorMode(const int &mode)
{
    // The number is 5 times the level plus the point, so 0 to 14 are valid and anything else falls
    // back to 0. 13 gives point 3, right top, and level 2, bottom.
    const int m = mode >= 1 && mode <= 14 ? mode : 0;
    m_plane[m % 5]->setChecked(true);
    m_height[m / 5]->setChecked(true);
}

void MoveDlg::set2DMode(const bool &b2D)
{
    // Hiding the heights does not uncheck them: emitAnchor still adds the checked level, so with
    // Top checked the plane's centre is sent as 5.
    m_fields[2]->setVisible(!b2D);
    m_heightBox->setVisible(!b2D);
    const int spacing = layout()->spacing();
    // The spacing is the 12 set in the constructor; with a field 32 px high the flat form is 452 -
    // 2 * 44 = 364 px.
    resize(width(), b2D ? 452 - 2 * (m_fields[2]->height() + spacing) : 452);
}

bool MoveDlg::isCenterToCenter() const
{
    // The button's caption is the mode's only record in this class. The text compared here must
    // stay the same as the one set on entering, or the mode could not be left.
    return m_btnAlignCenter->text() == tr("Exit C2C Mode");
}

void MoveDlg::sltPosChanged()
{
    // The fields show 2 decimals within +/-500; an axis left as shown keeps the position the
    // work area gave, so an edit moves along the edited axis only, and an edit that changes
    // nothing moves nothing.
    glm::vec3 target = m_position;
    bool edited = false;
    for (int k = 0; k < 3; ++k) {
        // Compares texts, not numbers. If Y is 12.3456 and its field still shows "12.35", Y stays
        // 12.3456 when only X is edited, instead of jumping to the rounded value.
        if (m_fields[k]->valueText() == shownText(m_position[k]))
            continue;
        target[k] = editing::shownValue(m_fields[k]);
        edited = true;
    }
    if (!edited)
        return;
    // Stored before the signal goes out. Enter followed by a loss of focus calls this slot twice,
    // and the second call then finds nothing changed. A listener may also call setPosition during
    // the emit, and its value must not be overwritten.
    m_position = target;
    emit sigMoveObj(target.x, target.y, target.z);
}

void MoveDlg::emitAnchor()
{
    // Both start at 0, so a group with nothing checked counts as centre.
    int point = 0, level = 0;
    for (int k = 0; k < 5; ++k)
        if (m_plane[k]->isChecked())
            point = k;
    for (int k = 0; k < 3; ++k)
        if (m_height[k]->isChecked())
            level = k;
    // The reverse of setAnchorMode: right top, 3, with Bottom, 2, gives 5 * 2 + 3 = 13.
    emit sigSetAnchorMode(5 * level + point);
}

void MoveDlg::on_btnAlignCenter_clicked()
{
    // The same button enters and leaves the mode, and its caption decides which.
    if (isCenterToCenter()) {
        leaveCenterToCenter(true);
        return;
    }
    emit sigCenterToCenter(true);
    m_btnAlignCenter->setText(tr("Exit C2C Mode"));
    m_btnAlignStock->setEnabled(false);
    // Locked while graphics are being picked, so that no typed position moves the selection
    // between the two steps.
    for (UnitDoubleSpinBox *f : m_fields)
        f->setEnabled(false);
    DesignAreaController::instance()->setInteractionMode(1);
    m_prompt->setText(tr("Step 1: Please select original reference graphic."));
    m_prompt->show();
    QApplication::setOverrideCursor(
        QCursor(QPixmap(QStringLiteral(":/images/hs_cursor_pick.svg")), 2, 1));
    // Remembers that one override cursor is in place, as each one set needs exactly one restore.
    m_overrideCursor = true;
}

// Brings the dialog back to its plain state. With announce set, the user ended the mode here and
// the listener and the controller must be told; without it, the page ended the mode and the dialog
// only tidies up its own side.
void MoveDlg::leaveCenterToCenter(bool announce)
{
    if (announce) {
        emit sigCenterToCenter(false);
        DesignAreaController::instance()->setInteractionMode(0);
    }
    m_prompt->hide();
    m_btnAlignCenter->setText(tr("Center to Center"));
    m_btnAlignStock->setEnabled(true);
    for (UnitDoubleSpinBox *f : m_fields)
        f->setEnabled(true);
    // Override cursors form a stack, so restoring without having set one could take away a cursor
    // set elsewhere.
    if (m_overrideCursor) {
        QApplication::restoreOverrideCursor();
        m_overrideCursor = false;
    }
}

void MoveDlg::sltUpdateMoveDlgInfo(int mode)
{
    // 1 means that the reference graphic is picked and the target comes next; any other value ends
    // the mode.
    if (mode == 1) {
        m_prompt->setText(tr("Step 2: Please select target graphic."));
        return;
    }
    leaveCenterToCenter(false);
}

void MoveDlg::sltCloseWindow()
{
    // The mode must end before the dialog hides, or the pick cursor and the picking mode would
    // remain with no button in view to leave them.
    if (isCenterToCenter())
        leaveCenterToCenter(true);
    emit sigcloseBtnCheckable(QString::fromLatin1(EditNames::kMoveDlg));
    hide();
}

void MoveDlg::paintEvent(QPaintEvent *) {}
