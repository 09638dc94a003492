/*
 * Shows a selection's size per axis and turns a finished edit into a scale request, sent by
 * signal. m_last, the sizes last set or accepted, is the base for all of it: sltSizeChanged
 * compares the typed text with it, derives the locked axes from it and shows it again when an
 * entry is refused. The lock box also sets the gizmo's uniform scaling, so dragging and typing
 * follow one setting.
 */
#include "internal/ScaleDlg.h"

#include "internal/EditNames.h"
#include "internal/DialogFrame.h"

#include <render/scene/gizmo/TransformGizmo.h>
#include <widgets/MenuTitleWdg.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QVBoxLayout>

#include <cmath>

ScaleDlg::ScaleDlg(QWidget *parent) : BaseRoundedWgt(parent)
{
    setObjectName(QStringLiteral("ScaleDlg"));
    resize(280, 240);
    setMinimumSize(280, 0);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->setContentsMargins(16, 16, 16, 16);
    MenuTitleWdg *title = editing::addTitleBar(this, column, tr("Scale(S)"), 32);
    connect(title, &MenuTitleWdg::sigCloseWindow, this, &ScaleDlg::sltCloseWindow);
    const char *names[3] = {"UnitDouble_ScaleX", "UnitDouble_ScaleY", "UnitDouble_ScaleZ"};
    const char *axes[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k) {
        m_fields[k] =
            editing::axisField(this, QString::fromLatin1(names[k]), QString::fromLatin1(axes[k]));
        column->addWidget(m_fields[k]);
        connect(m_fields[k], &UnitDoubleSpinBox::editingFinished, this, &ScaleDlg::sltSizeChanged);
    }
    m_lock = new QCheckBox(tr("Lock ratio"), this);
    m_lock->setObjectName(QStringLiteral("checkBox"));
    m_lock->setChecked(true);
    column->addWidget(m_lock);
    column->addStretch();
    // The box was checked before its signal was connected, so the gizmo has to be told the
    // starting state here.
    TransformGizmo::SetUniformScale(m_lock->isChecked());
    connect(m_lock, &QCheckBox::stateChanged, this, &ScaleDlg::on_checkBox_stateChanged);
    showSizes(glm::vec3(0.0f));
    m_last = glm::vec3(0.0f);
}

ScaleDlg::~ScaleDlg() = default;

// Writes the fields without starting an edit: the blocker silences the field and m_updating makes
// sltSizeChanged return. m_last is left to the caller.
void ScaleDlg::showSizes(const glm::vec3 &sizes)
{
    m_updating = true;
    for (int k = 0; k < 3; ++k) {
        const QSignalBlocker block(m_fields[k]);
        m_fields[k]->setValue(static_cast<double>(sizes[k]));
    }
    m_updating = false;
}

void ScaleDlg::setSizes(float x, float y, float z)
{
    m_last = glm::vec3(x, y, z);
    showSizes(m_last);
}

void ScaleDlg::setHasSelection(bool has)
{
    m_hasSelection = has;
    if (has)
        return;
    m_flat = false;
    m_fields[2]->show();
    resize(width(), 240);
    setSizes(0, 0, 0);
}

void ScaleDlg::set2DMode(bool flat)
{
    m_flat = flat;
    m_fields[2]->setVisible(!flat);
    const int spacing = layout()->spacing();
    // With a spacing of 12 and a field 32 high, a flat selection gets 240 - 24 - 32 = 184.
    resize(width(), flat ? 240 - 2 * spacing - m_fields[2]->height() : 240);
}

void ScaleDlg::on_checkBox_stateChanged(int state)
{
    const bool lock = state == Qt::Checked;
    TransformGizmo::SetUniformScale(lock);
    emit sigIsLinkXYZ(lock);
}

void ScaleDlg::sltSizeChanged()
{
    auto *sender = qobject_cast<UnitDoubleSpinBox *>(QObject::sender());
    if (m_updating || !sender)
        return;
    int edited = -1;
    for (int k = 0; k < 3; ++k)
        if (m_fields[k] == sender)
            edited = k;
    if (edited < 0)
        return;
    // The field shows 2 decimals of the size it was given: as long as its text is that, the
    // user changed nothing and the selection keeps its size.
    if (sender->valueText() == QString::number(static_cast<double>(m_last[edited]), 'f', 2))
        return;
    const float typed = editing::shownValue(sender);
    glm::vec3 sizes = m_last;
    // Written as a negation so that NaN is refused too. Text that does not parse arrives as 0.
    if (m_hasSelection && !(typed >= kMinimumSize)) {
        showSizes(m_last);
        return;
    }
    sizes[edited] = typed;
    if (m_hasSelection) {
        // Sizes 10, 20, 5 with X typed as 15 give a ratio of 1.5 and so 15, 30, 7.5. An axis of
        // size 0 has no ratio, so then only the typed axis changes.
        if (m_lock->isChecked() && m_last[edited] != 0.0f) {
            const float ratio = typed / m_last[edited];
            for (int k = 0; k < 3; ++k)
                if (k != edited)
                    sizes[k] = ratio * m_last[k];
        }
        if (m_flat)
            sizes.z = 0.0f;
    }
    // A large entry over a tiny old size can overflow the ratio to infinity; m_last must never
    // take such a value.
    if (!std::isfinite(sizes.x) || !std::isfinite(sizes.y) || !std::isfinite(sizes.z)) {
        showSizes(m_last);
        return;
    }
    m_last = sizes;
    showSizes(sizes);
    if (m_hasSelection)
        emit sigScaleObj(sizes.x, sizes.y, sizes.z);
}

void ScaleDlg::sltCloseWindow()
{
    emit sigcloseBtnCheckable(QString::fromLatin1(EditNames::kScaleDlg));
    hide();
}

void ScaleDlg::paintEvent(QPaintEvent *) { editing::paintStyledBackground(this); }
