/*
 * Lets the user pick the origin point and the visible stock faces, and reports both in one
 * sigEditCoordinate signal when OK is pressed. The constructor builds the widgets, fills in their
 * texts and then sets the mode and the default choices. Four-axis mode swaps the origin group for
 * the front and back boxes. The widgets themselves hold the choices, so nothing is reported or
 * stored before OK.
 */
#include "internal/SetCoordinateDlg.h"

#include <project/ProjectManager.h>
#include <sections/SectionModals.h>

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The origin buttons in OriginPoint order 0-4.
constexpr const char *kOriginButtons[5] = {"radioButton_leftBottom", "radioButton_rightBottom",
                                           "radioButton_center", "radioButton_leftTop",
                                           "radioButton_rightTop"};

// A two-pixel line that draws one edge of the square between the origin buttons. Only its
// thickness is fixed; the layout stretches its length from the minimum given here.
QLabel *edgeLine(QWidget *parent, const char *name, bool horizontal)
{
    auto *line = new QLabel(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::Box);
    if (horizontal) {
        line->setFixedHeight(2);
        line->setMinimumWidth(20);
    } else {
        line->setFixedWidth(2);
        line->setMinimumHeight(15);
    }
    return line;
}
} // namespace

// fourAxis is read once, during construction; a later change of mode has to come through
// setFourAxisMode.
SetCoordinateDlg::SetCoordinateDlg(ProjectManager &project, const bool &fourAxis, QWidget *parent)
    : QDialog(parent), m_project(project)
{
    setObjectName(QStringLiteral("SetCoordinateDlg"));
    resize(266, 335);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    // Only the side margins are replaced; top and bottom are read back and keep the values of the
    // style.
    layout->setContentsMargins(16, layout->contentsMargins().top(), 16,
                               layout->contentsMargins().bottom());

    m_originGroup = new QWidget(this);
    m_originGroup->setObjectName(QStringLiteral("widget_3"));
    m_originGroup->setMinimumSize(200, 20);
    auto *originLayout = new QVBoxLayout(m_originGroup);
    originLayout->setContentsMargins(0, 0, 0, 0);
    m_originCaption = new QLabel(m_originGroup);
    m_originCaption->setObjectName(QStringLiteral("label"));
    m_originCaption->setMinimumHeight(20);
    originLayout->addWidget(m_originCaption);
    // The top face seen from above, front edge at the bottom.
    auto *square = new QWidget(m_originGroup);
    square->setObjectName(QStringLiteral("wgtSetOriginPt"));
    square->setFixedSize(100, 100);
    for (int i = 0; i < 5; ++i) {
        // The five buttons share square as parent, which makes Qt treat them as one exclusive
        // group: checking one unchecks the others.
        m_origins[i] = new QRadioButton(square);
        m_origins[i]->setObjectName(QLatin1String(kOriginButtons[i]));
        m_origins[i]->setFixedSize(16, 16);
    }
    auto *rows = new QVBoxLayout(square);
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *topRow = new QHBoxLayout;
    topRow->setSpacing(0);
    // The index is the origin number, not the place on screen: 3 and 4 form the top row, 2 is the
    // middle and 0 and 1 form the bottom row.
    topRow->addWidget(m_origins[3]);
    topRow->addWidget(edgeLine(square, "label_line", true));
    topRow->addWidget(m_origins[4]);
    auto *middleRow = new QHBoxLayout;
    middleRow->setContentsMargins(8, 0, 8, 0);
    middleRow->addWidget(edgeLine(square, "label_line_4", false));
    middleRow->addStretch(1);
    middleRow->addWidget(m_origins[2]);
    middleRow->addStretch(1);
    middleRow->addWidget(edgeLine(square, "label_line_5", false));
    auto *bottomRow = new QHBoxLayout;
    bottomRow->setSpacing(0);
    bottomRow->addWidget(m_origins[0]);
    bottomRow->addWidget(edgeLine(square, "label_line_2", true));
    bottomRow->addWidget(m_origins[1]);
    rows->addLayout(topRow);
    rows->addLayout(middleRow, 1);
    rows->addLayout(bottomRow);
    originLayout->addWidget(square, 0, Qt::AlignHCenter);
    layout->addWidget(m_originGroup);

    auto *faces = new QWidget(this);
    faces->setObjectName(QStringLiteral("widget_4"));
    auto *faceLayout = new QVBoxLayout(faces);
    faceLayout->setContentsMargins(0, 0, 0, 0);
    m_faceCaption = new QLabel(faces);
    m_faceCaption->setObjectName(QStringLiteral("label_2"));
    m_faceCaption->setMinimumHeight(20);
    faceLayout->addWidget(m_faceCaption);
    auto box = [faces, faceLayout](const char *name) {
        auto *b = new QCheckBox(faces);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(20);
        faceLayout->addWidget(b);
        return b;
    };
    m_top = box("chkTop");
    m_bottom = box("chkBottom");
    m_front = box("chkFront");
    m_back = box("chkBack");
    layout->addWidget(faces);
    layout->addStretch(1);
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("btnOKChange"));
    m_ok->setMinimumHeight(30);
    layout->addWidget(m_ok);
    // Both calls need the finished widget tree: retranslate writes to every caption and box, and
    // connectSlotsByName finds btnOKChange by its object name to reach on_btnOKChange_clicked.
    // Renaming the button or the slot alone cuts the OK button off without a compile error.
    retranslate();
    QMetaObject::connectSlotsByName(this);

    setFourAxisMode(fourAxis);
    // The user cannot uncheck the top face; only setVisibleFaces can.
    m_top->setEnabled(false);
    m_top->setChecked(true);
    m_origins[0]->setChecked(true);
}

SetCoordinateDlg::~SetCoordinateDlg() = default;

void SetCoordinateDlg::retranslate()
{
    setWindowTitle(tr("Set Origin Point"));
    m_originCaption->setText(tr("Set top origin point:"));
    m_faceCaption->setText(tr("Set stock surface visibility"));
    m_top->setText(tr("Top"));
    m_bottom->setText(tr("Bottom"));
    m_front->setText(tr("Front"));
    m_back->setText(tr("Back"));
    m_ok->setText(tr("OK"));
}

// Texts set in code do not follow a language switch by themselves, so they are all written again
// here. The checked states stay as they are.
void SetCoordinateDlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void SetCoordinateDlg::resetToDefaults()
{
    m_origins[0]->setChecked(true);
    m_top->setChecked(true);
    m_bottom->setChecked(false);
    m_front->setChecked(false);
    m_back->setChecked(false);
}

void SetCoordinateDlg::setVisibleFaces(bool top, bool bottom, bool front, bool back)
{
    m_top->setChecked(top);
    m_bottom->setChecked(bottom);
    m_front->setChecked(front);
    m_back->setChecked(back);
}

// Only visibility changes. A front or back box that was checked stays checked while hidden, and
// on_btnOKChange_clicked still reads it.
void SetCoordinateDlg::setFourAxisMode(const bool &fourAxis)
{
    m_front->setVisible(fourAxis);
    m_back->setVisible(fourAxis);
    m_originGroup->setVisible(!fourAxis);
}

void SetCoordinateDlg::on_btnOKChange_clicked()
{
    OriginPoint origin = OriginPoint::TopFrontLeft;
    for (int i = 0; i < 5; ++i) {
        if (m_origins[i]->isChecked())
            origin = static_cast<OriginPoint>(i);
    }
    // For a project with b4DType set the radio buttons do not count: the origin is LeftCenter
    // whichever of them is checked. This looks at the project data, not at the mode given to
    // setFourAxisMode.
    if (m_project.projectData().b4DType)
        origin = OriginPoint::LeftCenter;
    // Hidden boxes count as they are checked.
    const bool top = m_top->isChecked(), bottom = m_bottom->isChecked(),
               front = m_front->isChecked(), back = m_back->isChecked();
    // With no face left the dialog warns and stays open, and no signal is sent. This can happen
    // after setVisibleFaces has cleared the top box.
    if (!top && !bottom && !front && !back) {
        SectionModals::warn(this, QString(), tr("At least one perspective is required!"));
        return;
    }
    emit sigEditCoordinate(top, bottom, front, back, origin);
    close();
}
