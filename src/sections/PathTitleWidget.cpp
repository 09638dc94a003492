/*
 * Shows a path name in a line edit that switches between a read-only look and an editing look.
 * startRename() opens the edit without the bracket prefix, and finishRename() either emits the new
 * name or restores m_stored. m_editing marks the time between the two, so a finish without a start
 * has no effect.
 */
#include "internal/PathTitleWidget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {
constexpr char kDisplayStyle[] = "QLineEdit { background-color: transparent; border: none; }";
constexpr char kEditStyle[] = "QLineEdit { background-color: white; border: 1px solid gray; }";

// A name reaches the program's file headers; line breaks and other control characters
// would break them.
QString withoutControlCharacters(const QString &text)
{
    // Characters are dropped, not replaced by spaces: "Bore", a line feed and "1" become "Bore1".
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control)
            out.append(c);
    return out;
}
} // namespace

PathTitleWidget::PathTitleWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PathTitleWidget"));
    setMinimumSize(0, 40);
    setMaximumSize(QWIDGETSIZE_MAX, 40);
    // A plain QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowTitle(tr("Form"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    const int side = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    layout->setContentsMargins(side, 0, side, 2);
    m_back = new QPushButton(this);
    m_back->setObjectName(QStringLiteral("btnImgReturn"));
    m_back->setFixedSize(16, 24);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("lineEdit_path_name"));
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_name->setFixedHeight(32);
    m_name->setReadOnly(true);
    m_rename = new QPushButton(this);
    m_rename->setObjectName(QStringLiteral("btnImgRenamePath"));
    m_rename->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_rename->setFixedSize(26, 26);
    layout->addWidget(m_back);
    layout->addWidget(m_name);
    layout->addWidget(m_rename);
    connect(m_back, &QPushButton::clicked, this, &PathTitleWidget::sigBackToPathList);
    connect(m_rename, &QPushButton::clicked, this, &PathTitleWidget::startRename);
    connect(m_name, &QLineEdit::editingFinished, this, &PathTitleWidget::finishRename);
}

void PathTitleWidget::setPathName(const QString &name)
{
    m_name->setText(name);
    m_name->setCursorPosition(0);
    m_stored = name;
}

// During a rename this returns the text being typed, not the stored name.
QString PathTitleWidget::pathName() const
{
    return m_name->text();
}

void PathTitleWidget::startRename()
{
    m_editing = true;
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_stored = m_name->text();
    // "[T1]Pocket" has its bracket at index 3, so the user edits "Pocket". m_stored keeps the full
    // text for a rename that ends empty.
    const int bracket = m_stored.indexOf(QLatin1Char(']'));
    m_name->setText(bracket >= 0 ? m_stored.mid(bracket + 1) : m_stored);
    m_name->setReadOnly(false);
    m_name->setFrame(true);
    m_name->setStyleSheet(QString::fromLatin1(kEditStyle));
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

void PathTitleWidget::showDisplayLook()
{
    m_name->setReadOnly(true);
    m_name->setFrame(false);
    m_name->setStyleSheet(QString::fromLatin1(kDisplayStyle));
    m_name->setCursorPosition(0);
}

void PathTitleWidget::finishRename()
{
    // QLineEdit can emit editingFinished for Return and again on losing focus. The flag is cleared
    // before the signal below, so a slot that takes the focus away does not rename twice.
    if (!m_editing)
        return;
    m_editing = false;
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    const QString text = withoutControlCharacters(m_name->text());
    showDisplayLook();
    if (!text.isEmpty()) {
        m_name->setText(text);
        m_name->setCursorPosition(0);
        emit sigPathNameChanged(text);
    } else {
        // Text made up only of control characters also ends here, since it is empty after
        // filtering.
        m_name->setText(m_stored);
        m_name->setCursorPosition(0);
    }
}
