#include "LockerButton.h"

#include "internal/Resources.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

namespace {

const QString kOpenArrow = QStringLiteral(":/images/btnUpFoldArrow.svg");
const QString kClosedArrow = QStringLiteral(":/images/btnUpFoldRightArrow.svg");
const QString kTransparentLabel = QStringLiteral("QLabel{background-color:transparent;}");
constexpr int kImageWidth = 20;
constexpr int kArrowIconSide = 20;

} // namespace

LockerButton::LockerButton(QWidget *parent)
    : QPushButton(parent)
{
    initWidgetResources();
    setAttribute(Qt::WA_TranslucentBackground);

    m_pImageLabel = new QLabel(this);
    m_pImageLabel->setFixedWidth(kImageWidth);
    m_pImageLabel->setScaledContents(true);
    m_pImageLabel->setStyleSheet(kTransparentLabel);

    m_pTextLabel = new QLabel(this);
    m_pTextLabel->setStyleSheet(kTransparentLabel);

    auto *layout = new QHBoxLayout;
    layout->addWidget(m_pImageLabel);
    layout->addWidget(m_pTextLabel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setLayout(layout);

    setIcon(QIcon(kClosedArrow));
    setIconSize(QSize(kArrowIconSide, kArrowIconSide));
}

LockerButton::~LockerButton() = default;

void LockerButton::setFoldIcon(const bool &bUnfolded)
{
    setIcon(QIcon(bUnfolded ? kOpenArrow : kClosedArrow));
}

void LockerButton::setImagePixmap(const QPixmap &pixmap)
{
    m_pImageLabel->setPixmap(pixmap);
}

void LockerButton::setLabelText(const QString &text)
{
    m_pTextLabel->setText(text);
}
