/*
 * Asks for another file name in a modal dialog of fixed size and accepts it only when the caller's
 * validator has no objection. The constructor builds the widgets, checks the proposed name once
 * and only then fixes the height. After that, every change of the text runs the same check, which
 * shows the message under the field and flips a property for the style sheet. Accepting runs it
 * once more, and the caller reads the name back from the field.
 */
#include "internal/UploadRenameDialog.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

namespace {

constexpr char kInvalidProperty[] = "invalid";

} // namespace

// The validator is first called before the constructor returns, so what it refers to must be ready
// by then and must live as long as the dialog.
UploadRenameDialog::UploadRenameDialog(const QString &sourceName, const QString &proposedName,
                                       Validator validator, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                          Qt::WindowCloseButtonHint),
      m_validator(std::move(validator))
{
    setObjectName(QStringLiteral("UploadRenameDialog"));
    setWindowTitle(QCoreApplication::translate("ControlWidget", "Rename File"));
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(false);
    setFixedWidth(kWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);

    auto *originalCaption =
        new QLabel(QCoreApplication::translate("ControlWidget", "Original file name"), this);
    originalCaption->setObjectName(QStringLiteral("lblSecUploadOriginalCaption"));
    layout->addWidget(originalCaption);

    auto *original = new QLabel(this);
    original->setObjectName(QStringLiteral("lblUploadOriginalName"));
    // Plain text, as a name holding something like <b> would otherwise be taken for markup.
    original->setTextFormat(Qt::PlainText);
    original->setText(
        QFontMetrics(original->font()).elidedText(sourceName, Qt::ElideMiddle, kNameWidth));
    original->setFixedHeight(36);
    // With the width ignored, a long name cannot ask for more room than the fixed dialog width
    // gives.
    original->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    original->setToolTip(sourceName);
    original->setAccessibleDescription(sourceName);
    original->setAccessibleName(originalCaption->text());
    layout->addWidget(original);
    layout->addSpacing(12);

    auto *nameCaption =
        new QLabel(QCoreApplication::translate("ControlWidget", "New file name"), this);
    nameCaption->setObjectName(QStringLiteral("lblUploadNameCaption"));
    layout->addWidget(nameCaption);

    m_nameEdit = new QLineEdit(proposedName, this);
    m_nameEdit->setObjectName(QStringLiteral("lineEdit_UploadFileName"));
    m_nameEdit->setFixedHeight(40);
    m_nameEdit->setClearButtonEnabled(true);
    m_nameEdit->setAccessibleName(nameCaption->text());
    nameCaption->setBuddy(m_nameEdit);
    layout->addWidget(m_nameEdit);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("lblUploadRenameError"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(false);
    m_errorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_errorLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(m_errorLabel);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    auto *cancel = new QPushButton(QCoreApplication::translate("ControlWidget", "Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnTxtUploadRenameCancel"));
    cancel->setFixedSize(96, 36);
    // Keeps Enter with OK: an auto-default button takes over as the default while it has the
    // focus.
    cancel->setAutoDefault(false);
    cancel->setCursor(Qt::PointingHandCursor);
    auto *confirm = new QPushButton(QCoreApplication::translate("ControlWidget", "OK"), this);
    confirm->setObjectName(QStringLiteral("btnMainUploadRenameConfirm"));
    confirm->setFixedSize(96, 36);
    confirm->setDefault(true);
    confirm->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);

    connect(m_nameEdit, &QLineEdit::textChanged, this, [this] { validateFileName(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &UploadRenameDialog::accept);

    // The proposed name was set before textChanged was connected, so it needs this direct call. It
    // also gives the invalid property its first value.
    validateFileName();
    // One line of the error font as the style sheet sets it, so a message never moves the rest.
    m_errorLabel->ensurePolished();
    m_errorLabel->setFixedHeight(QFontMetrics(m_errorLabel->font()).lineSpacing());
    layout->activate();
    setFixedHeight(sizeHint().height());

    m_nameEdit->setFocus();
    // Selects the stem, so that typing keeps the extension: in "part.v2.gcode" the last dot is at
    // 7 and "part.v2" is selected. With no dot (-1), or only a leading one (0) as in ".hidden",
    // the whole name is selected.
    const int dot = proposedName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 1)
        m_nameEdit->setSelection(0, dot);
    else
        m_nameEdit->selectAll();
}

QString UploadRenameDialog::newFileName() const
{
    return m_nameEdit->text();
}

// Returns the validator's message, empty when the name is accepted, after passing it to the error
// line and to assistive tools.
QString UploadRenameDialog::validateFileName()
{
    const QString error = m_validator(m_nameEdit->text());
    m_errorLabel->setText(error);
    m_nameEdit->setAccessibleDescription(error);
    const bool invalid = !error.isEmpty();
    // An unset property reads as an invalid QVariant, so the first call always goes in. Later
    // calls re-polish only when the state flips, not at each key.
    const QVariant current = m_nameEdit->property(kInvalidProperty);
    if (!current.isValid() || current.toBool() != invalid) {
        m_nameEdit->setProperty(kInvalidProperty, invalid);
        // The style sheet's rule for the property applies only after a re-polish.
        m_nameEdit->style()->unpolish(m_nameEdit);
        m_nameEdit->style()->polish(m_nameEdit);
        m_nameEdit->update();
    }
    return error;
}

// A refused name leaves the dialog open with the focus back in the field, ready to be corrected.
void UploadRenameDialog::accept()
{
    if (!validateFileName().isEmpty()) {
        m_nameEdit->setFocus();
        return;
    }
    QDialog::accept();
}
