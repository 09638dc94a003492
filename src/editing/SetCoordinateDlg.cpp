/*
 * Builds the form for the work origin and the stock faces, and reports the choice through one
 * signal when OK is accepted. The check states of the buttons are the only store: the setters
 * change them, and on_btnOKChange_clicked reads them back. Four-axis mode merely shows or hides
 * widgets, so a hidden box can still be checked and the OK handler has to allow for that.
 */
#include "SetCoordinateDlg.h"

#include "EditModals.h"

#include <project/ProjectManager.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// One side of the drawn stock square. The thickness is fixed at 2 px and the length has only a
// minimum, so the layout can stretch the line between the corner buttons.
QLabel *edge(QWidget *parent, const char *name, bool vertical)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    if (vertical) {
        l->setMinimumHeight(15);
        l->setFixedWidth(2);
    } else {
        l->setMinimumWidth(20);
        l->setFixedHeight(2);
    }
    return l;
}

} // namespace

SetCoordinateDlg::SetCoordinateDlg(const bool &fourAxis, QWidget *parent) : QDialog(parent)
{
    // Queued connections can carry sigEditCoordinate's last argument only if its type is
    // registered under this name.
    qRegisterMetaType<OriginPoint>("OriginPoint");
    setObjectName(QStringLiteral("SetCoordinateDlg"));
    setWindowTitle(tr("Set Origin Point"));
    resize(266, 335);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->setContentsMargins(16, column->contentsMargins().top(), 16,
                               column->contentsMargins().bottom());
    m_originGroup = new QWidget(this);
    m_originGroup->setObjectName(QStringLiteral("widget_3"));
    m_originGroup->setMinimumSize(200, 20);
    auto *originColumn = new QVBoxLayout(m_originGroup);
    originColumn->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(tr("Set top origin point:"), m_originGroup);
    caption->setObjectName(QStringLiteral("label"));
    caption->setMinimumHeight(20);
    originColumn->addWidget(caption);
    auto *square = new QWidget(m_originGroup);
    square->setObjectName(QStringLiteral("wgtSetOriginPt"));
    square->setFixedSize(100, 100);
    const char *names[5] = {"radioButton_leftBottom", "radioButton_rightBottom",
                            "radioButton_center", "radioButton_leftTop", "radioButton_rightTop"};
    // The index is the OriginPoint code: originButton and the OK handler convert between the two
    // by cast, so the order of the names must follow the enum. Sharing one parent makes the five
    // buttons exclusive.
    for (int k = 0; k < 5; ++k) {
        m_origins[k] = new QRadioButton(square);
        m_origins[k]->setObjectName(QString::fromLatin1(names[k]));
        m_origins[k]->setFixedSize(16, 16);
    }
    auto *rows = new QVBoxLayout(square);
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(m_origins[3]);
    top->addWidget(edge(square, "label_line", false));
    top->addWidget(m_origins[4]);
    auto *middle = new QHBoxLayout;
    // The corner buttons are 16 px wide, so a side margin of 8 starts the vertical lines at their
    // middle.
    middle->setContentsMargins(8, 0, 8, 0);
    middle->addWidget(edge(square, "label_line_4", true));
    middle->addStretch();
    middle->addWidget(m_origins[2]);
    middle->addStretch();
    middle->addWidget(edge(square, "label_line_5", true));
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->addWidget(m_origins[0]);
    bottom->addWidget(edge(square, "label_line_2", false));
    bottom->addWidget(m_origins[1]);
    rows->addLayout(top);
    rows->addLayout(middle);
    rows->addLayout(bottom);
    originColumn->addWidget(square, 0, Qt::AlignHCenter);
    column->addWidget(m_originGroup);

    auto *faces = new QWidget(this);
    faces->setObjectName(QStringLiteral("widget_4"));
    auto *faceColumn = new QVBoxLayout(faces);
    faceColumn->setContentsMargins(0, 0, 0, 0);
    auto *faceCaption = new QLabel(tr("Set stock surface visibility"), faces);
    faceCaption->setObjectName(QStringLiteral("label_2"));
    faceCaption->setMinimumHeight(20);
    faceColumn->addWidget(faceCaption);
    const char *boxes[4] = {"chkTop", "chkBottom", "chkFront", "chkBack"};
    const QString texts[4] = {tr("Top"), tr("Bottom"), tr("Front"), tr("Back")};
    for (int k = 0; k < 4; ++k) {
        m_faces[k] = new QCheckBox(texts[k], faces);
        m_faces[k]->setObjectName(QString::fromLatin1(boxes[k]));
        m_faces[k]->setMinimumHeight(20);
        faceColumn->addWidget(m_faces[k]);
    }
    column->addWidget(faces);
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("btnOKChange"));
    ok->setMinimumHeight(30);
    column->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &SetCoordinateDlg::on_btnOKChange_clicked);
    // Top is the project's usual face: locked while chosen, but never locked out once another
    // call took it away.
    connect(m_faces[0], &QCheckBox::toggled, this,
            [this](bool checked) { m_faces[0]->setEnabled(!checked); });

    setFourAxisMode(fourAxis);
    m_faces[0]->setChecked(true);
    m_faces[0]->setEnabled(false);
    m_origins[0]->setChecked(true);
}

SetCoordinateDlg::~SetCoordinateDlg() = default;

// A code outside 0 to 4 has no button and gives null, so callers must check the result.
QRadioButton *SetCoordinateDlg::originButton(OriginPoint point) const
{
    const int code = static_cast<int>(point);
    return code >= 0 && code < 5 ? m_origins[code] : nullptr;
}

// Checking Top also locks it again through the toggled handler, in case setVisibleFaces had
// released it.
void SetCoordinateDlg::resetToDefaults()
{
    m_origins[0]->setChecked(true);
    m_faces[0]->setChecked(true);
    for (int k = 1; k < 4; ++k)
        m_faces[k]->setChecked(false);
}

// Clearing Top here makes its box usable again through the toggled handler. All four may be false:
// that is refused only when OK is clicked.
void SetCoordinateDlg::setVisibleFaces(bool top, bool bottom, bool front, bool back)
{
    const bool states[4] = {top, bottom, front, back};
    for (int k = 0; k < 4; ++k)
        m_faces[k]->setChecked(states[k]);
}

// Changes visibility only. Front and Back keep their checks while hidden and show them again on
// the next switch to four-axis.
void SetCoordinateDlg::setFourAxisMode(const bool &fourAxis)
{
    m_faces[2]->setVisible(fourAxis);
    m_faces[3]->setVisible(fourAxis);
    m_originGroup->setVisible(!fourAxis);
}

void SetCoordinateDlg::on_btnOKChange_clicked()
{
    OriginPoint origin = OriginPoint::TopFrontLeft;
    for (int k = 0; k < 5; ++k)
        if (m_origins[k]->isChecked())
            origin = static_cast<OriginPoint>(k);
    // The project's own flag decides here, not the mode the dialog was last given: in a four-axis
    // project the checked origin button is ignored.
    if (ProjectManager::instance()->projectData().b4DType)
        origin = OriginPoint::LeftCenter;
    // A face the project does not offer (front and back of a three-axis stock) is not chosen,
    // whatever its hidden box holds.
    bool chosen[4];
    // isHidden tells whether the box itself was hidden, even if the dialog is not on screen;
    // isVisible would be false for all boxes then. With Front checked but hidden and the others
    // clear, nothing counts as chosen and the warning appears.
    for (int k = 0; k < 4; ++k)
        chosen[k] = m_faces[k]->isChecked() && !m_faces[k]->isHidden();
    if (!chosen[0] && !chosen[1] && !chosen[2] && !chosen[3]) {
        EditModals::warn(this, QString(), tr("At least one perspective is required!"));
        return;
    }
    // Sent before accept, so directly connected receivers have finished by the time the dialog
    // closes.
    emit sigEditCoordinate(chosen[0], chosen[1], chosen[2], chosen[3], origin);
    accept();
}
