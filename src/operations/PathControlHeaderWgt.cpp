/*
 * Lays out the header row and turns its clicks into signals, leaving the owner to act on them. The
 * title field doubles as label and editor: startRename opens it with the name alone, and
 * finishRename closes it and reports the new text. The collapsed state is kept as a dynamic
 * property, which style sheets can select on.
 */
#include "PathControlHeaderWgt.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {
const char *const kIdleLook = "QLineEdit { background-color: transparent; border: none; }";
const char *const kEditLook = "QLineEdit { background-color: white; border: 1px solid gray; }";

QPushButton *smallButton(QWidget *parent, const char *name, const char *icon)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setFlat(true);
    // A null icon leaves the button without a picture.
    if (icon)
        button->setIcon(QIcon(QLatin1String(icon)));
    return button;
}
} // namespace

PathControlHeaderWgt::PathControlHeaderWgt(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PathControlHeaderWgt"));
    setWindowTitle(tr("Form"));
    setFixedHeight(38);
    resize(282, 38);
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(7, 7, 7, 7);
    m_arrow = new QCheckBox(this);
    m_arrow->setObjectName(QStringLiteral("checkBox_Arrow"));
    m_arrow->setFixedSize(24, 24);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("lineEdt_knifeWorkTitle"));
    m_title->setMinimumHeight(25);
    m_show = new QCheckBox(this);
    m_show->setObjectName(QStringLiteral("chkIsShowKnife"));
    m_show->setFixedSize(24, 24);
    m_show->setLayoutDirection(Qt::RightToLeft);
    // Checked before the signals are connected below, so building the row reports no visibility
    // change.
    m_show->setChecked(true);
    m_show->hide();
    m_rename = smallButton(this, "btnImgRenamePath", nullptr);
    m_rename->hide();
    m_detail = smallButton(this, "btnImgShowDetail", ":/images/ObjectImage/Knife_btnJumpTo.svg");
    m_detail->hide();
    m_delete = smallButton(this, "btnImgDelPath", ":/images/ObjectImage/Knife_btnClearWdg.svg");
    layout->addWidget(m_arrow);
    layout->addWidget(m_title, 1);
    layout->addWidget(m_show);
    layout->addWidget(m_rename);
    layout->addWidget(m_detail);
    layout->addWidget(m_delete);
    setEditLook(false);
    setProperty("collapsed", false);

    connect(m_arrow, &QCheckBox::toggled, this, [this](bool checked) {
        setCollapsed(checked);
        emit sigCollapsedToggled(checked);
    });
    connect(m_show, &QCheckBox::stateChanged, this,
            [this](int state) { emit sigVisibilityChanged(state == Qt::Checked); });
    connect(m_rename, &QPushButton::clicked, this, &PathControlHeaderWgt::startRename);
    // Qt emits editingFinished on Return and also on loss of focus, so it can arrive more than
    // once for one edit; finishRename ignores the extra ones.
    connect(m_title, &QLineEdit::editingFinished, this, &PathControlHeaderWgt::finishRename);
    connect(m_detail, &QPushButton::clicked, this, &PathControlHeaderWgt::sigShowDetailClicked);
    connect(m_delete, &QPushButton::clicked, this, &PathControlHeaderWgt::sigDeleteClicked);
}

PathControlHeaderWgt::~PathControlHeaderWgt() = default;

void PathControlHeaderWgt::setCollapsed(bool collapsed)
{
    // The parent gets the property too, so the surrounding item can be styled with the header. Qt
    // does not re-evaluate style sheet rules when a dynamic property changes, hence the unpolish
    // and polish.
    for (QWidget *widget : {static_cast<QWidget *>(this), parentWidget()}) {
        if (!widget)
            continue;
        widget->setProperty("collapsed", collapsed);
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

void PathControlHeaderWgt::setEditLook(bool editing)
{
    // While idle, the field lets mouse events through to the header, so the title behaves like a
    // plain label.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents, !editing);
    m_title->setReadOnly(!editing);
    m_title->setFrame(editing);
    m_title->setStyleSheet(QLatin1String(editing ? kEditLook : kIdleLook));
}

void PathControlHeaderWgt::setTitle(const QString &text)
{
    m_title->setText(text);
    m_storedTitle = text;
}

QString PathControlHeaderWgt::title() const
{
    return m_title->text();
}

void PathControlHeaderWgt::setButtonsVisible(bool visible)
{
    // The arrow and the show box are not affected.
    m_rename->setVisible(visible);
    m_detail->setVisible(visible);
    m_delete->setVisible(visible);
}

void PathControlHeaderWgt::setAllChecked(bool checked)
{
    // Blocks the box's own signals for this scope, so stateChanged does not reach the handler that
    // emits sigVisibilityChanged.
    const QSignalBlocker blocker(m_show);
    m_show->setChecked(checked);
}

void PathControlHeaderWgt::startRename()
{
    m_renaming = true;
    m_storedTitle = m_title->text();
    // Everything up to the first closing bracket is left out of the edit: "[T1]Pocket" is offered
    // as "Pocket". Without a bracket, the index is -1 and the whole title is offered.
    const int close = m_storedTitle.indexOf(QLatin1Char(']'));
    setEditLook(true);
    m_title->setText(close >= 0 ? m_storedTitle.mid(close + 1) : m_storedTitle);
    m_title->setFocus(Qt::OtherFocusReason);
    m_title->selectAll();
}

void PathControlHeaderWgt::finishRename()
{
    if (!m_renaming)
        return;
    // Cleared before the signal goes out, so a further editingFinished caused by a receiver
    // returns at the check above.
    m_renaming = false;
    setEditLook(false);
    // An emptied field means no new name: the full title, prefix included, comes back and nothing
    // is reported.
    if (m_title->text().isEmpty()) {
        m_title->setText(m_storedTitle);
        return;
    }
    // The reported name lacks the bracketed prefix unless the user typed one, and the field keeps
    // showing it until setTitle is called.
    emit sigRenameFinished(m_title->text());
}
