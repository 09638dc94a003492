/*
 * Builds a square push button with an image above a caption and restyles it through a dynamic
 * property. The constructor creates the Form, whose setupUi() makes two labels as children of the
 * button; setImage() and the text methods work on those labels, so they depend on setupUi() having
 * run. setState() stores its value on the button and then makes the style sheet rules be matched
 * again for the button and both labels.
 */
#include "internal/MenuIconButton.h"

#include "TooltipLabel.h"
#include "internal/Resources.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStyle>

namespace {

constexpr int kButtonSide = 56;
constexpr int kImageSide = 24;
const char kStateProperty[] = "state";

} // namespace

struct MenuIconButton::Form
{
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *lab_image = nullptr;
    // Elides a caption too wide for the square and offers it whole as tool tip.
    TooltipLabel *label_text = nullptr;

    void setupUi(QPushButton *host)
    {
        if (host->objectName().isEmpty())
            host->setObjectName(QStringLiteral("MenuIconButton"));
        host->setFixedSize(kButtonSide, kButtonSide);
        host->setStyleSheet(QString());

        verticalLayout = new QVBoxLayout(host);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        // Height left is 56 - 10 - 8 = 38 pixels: 24 for the image row and 14 for the caption,
        // which has 56 - 20 = 36 in width.
        verticalLayout->setContentsMargins(10, 10, 10, 8);

        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        lab_image = new QLabel(host);
        lab_image->setObjectName(QStringLiteral("lab_image"));
        lab_image->setFixedSize(kImageSide, kImageSide);
        lab_image->setScaledContents(true);
        lab_image->setStyleSheet(QString());
        horizontalLayout->addWidget(lab_image);
        verticalLayout->addLayout(horizontalLayout);

        label_text = new TooltipLabel(host);
        label_text->setObjectName(QStringLiteral("label_text"));
        label_text->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(label_text);

        label_text->setTooltipText(MenuIconButton::tr("text"));
    }
};

MenuIconButton::MenuIconButton(QWidget *parent)
    : QPushButton(parent)
    , ui(std::make_unique<Form>())
{
    initWidgetResources();
    ui->setupUi(this);
}

MenuIconButton::~MenuIconButton() = default;

// A path that cannot be loaded gives a null pixmap, so the image area turns blank.
void MenuIconButton::setImage(const QString &path)
{
    ui->lab_image->setPixmap(QPixmap(path));
}

void MenuIconButton::setLabelText(const QString &text)
{
    ui->label_text->setTooltipText(text);
}

QString MenuIconButton::labelText() const
{
    return ui->label_text->tooltipText();
}

void MenuIconButton::setState(const QString &state)
{
    setProperty(kStateProperty, state);
    // The property sits on the button alone, but a descendant rule keyed on it can style the
    // labels, so they need polishing too.
    QWidget *const targets[] = {this, ui->lab_image, ui->label_text};
    for (QWidget *target : targets) {
        // Style sheets match property selectors only when a widget is polished; a style-change
        // event alone leaves the old rules in place.
        target->style()->unpolish(target);
        target->style()->polish(target);
        target->update();
    }
    for (QWidget *target : targets) {
        // sendEvent() delivers at once and takes no ownership, so the event may live on the stack.
        QEvent styleChange(QEvent::StyleChange);
        QApplication::sendEvent(target, &styleChange);
    }
}
