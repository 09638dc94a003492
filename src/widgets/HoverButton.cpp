#include "internal/HoverButton.h"

#include "internal/Resources.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const char *const kImportIconStyle = "background-color:transparent; padding-top:40px; "
                                     "image: url(:/images/Basic/btnImportImg.svg);";

} // namespace

struct HoverButton::Ui
{
    QGridLayout *gridLayout = nullptr;
    QWidget *hoverWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *lblIcon = nullptr;
    QLabel *lblText = nullptr;

    void setupUi(QPushButton *form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("HoverButton"));
        form->resize(120, 120);
        gridLayout = new QGridLayout(form);
        gridLayout->setSpacing(0);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(0, 0, 0, 0);

        hoverWidget = new QWidget(form);
        hoverWidget->setObjectName(QStringLiteral("hoverWidget"));
        verticalLayout = new QVBoxLayout(hoverWidget);
        verticalLayout->setSpacing(8);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        lblIcon = new QLabel(hoverWidget);
        lblIcon->setObjectName(QStringLiteral("lblIcon"));
        lblIcon->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        verticalLayout->addWidget(lblIcon);

        lblText = new QLabel(hoverWidget);
        lblText->setObjectName(QStringLiteral("lblText"));
        lblText->setMaximumSize(QSize(QWIDGETSIZE_MAX, 50));
        lblText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        verticalLayout->addWidget(lblText);

        gridLayout->addWidget(hoverWidget, 0, 0, 1, 1);

        retranslateUi(form);
    }

    void retranslateUi(QPushButton *form)
    {
        form->setWindowTitle(QCoreApplication::translate("HoverButton", "Form"));
        lblIcon->setText(QString());
        lblText->setText(QCoreApplication::translate("HoverButton", "Import image"));
    }
};

HoverButton::HoverButton(QWidget *parent) : QPushButton(parent), ui(std::make_unique<Ui>())
{
    initWidgetResources();
    ui->setupUi(this);
    ui->hoverWidget->hide();
}

HoverButton::~HoverButton() = default;

void HoverButton::setPicture(const QPixmap &pixmap)
{
    m_pixPicture = pixmap;
    update();
}

void HoverButton::setImportCaption(const QString &caption)
{
    m_strCaption = caption;
    applyOverlayTexts();
}

void HoverButton::refreshOverlay()
{
    applyOverlayTexts();
}

void HoverButton::showOverlay()
{
    ui->hoverWidget->show();
}

void HoverButton::hideOverlay()
{
    ui->hoverWidget->hide();
}

void HoverButton::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    if (isEnabled())
        showOverlay();
}

void HoverButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hideOverlay();
}

void HoverButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (m_pixPicture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(rect(), m_pixPicture);
}

void HoverButton::applyOverlayTexts()
{
    ui->lblIcon->setStyleSheet(QLatin1String(kImportIconStyle));
    ui->lblText->setText(m_strCaption);
}
