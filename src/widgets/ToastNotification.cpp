#include "ToastNotification.h"

#include "internal/NoticeSupport.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kScreenMargin = 50;
constexpr int kLifetimeMs = 10000;
constexpr int kMinToastHeight = 100;

} // namespace

ToastNotification::ToastNotification(int type, const QString &message, const QString &link,
                                     const QString &linkText, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_nType(type)
    , m_strMessage(message)
    , m_strLink(link)
    , m_strLinkText(linkText)
{
    initWidgetResources();
    setAttribute(Qt::WA_TranslucentBackground);
    initUi();
    setAttribute(Qt::WA_DeleteOnClose);
}

ToastNotification::~ToastNotification() = default;

void ToastNotification::initUi()
{
    setMinimumWidth(NoticeSupport::kNoticeWidth);
    setMaximumWidth(NoticeSupport::kNoticeWidth);
    setMinimumHeight(kMinToastHeight);
    setMaximumHeight(NoticeSupport::kQtMaxSize);
    setObjectName(QStringLiteral("ToastNotification"));

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    m_pHeaderWidget = new QWidget(this);
    m_pHeaderWidget->setObjectName(QStringLiteral("ToastNotificationHeaderWidget"));
    m_pHeaderWidget->setFixedHeight(NoticeSupport::kHeaderHeight);
    auto *headerLayout = new QHBoxLayout(m_pHeaderWidget);
    headerLayout->setContentsMargins(15, 10, 15, 10);
    m_pTitleLabel = new QLabel(tr("Notification"), m_pHeaderWidget);
    m_pTitleLabel->setObjectName(QStringLiteral("ToastNotificationTitleLabel"));
    m_pTitleLabel->setFont(NoticeSupport::boldLargerFont(m_pTitleLabel->font()));
    headerLayout->addWidget(m_pTitleLabel);
    headerLayout->addStretch();
    m_pTitleCloseButton = new QPushButton(QStringLiteral("×"), m_pHeaderWidget);
    m_pTitleCloseButton->setObjectName(QStringLiteral("ToastNotificationTitleCloseButton"));
    m_pTitleCloseButton->setFixedSize(24, 24);
    connect(m_pTitleCloseButton, &QPushButton::clicked, this,
            &ToastNotification::onTitleCloseClicked);
    headerLayout->addWidget(m_pTitleCloseButton);
    mainLayout->addWidget(m_pHeaderWidget);

    auto *contentWidget = new QWidget(this);
    contentWidget->setObjectName(QStringLiteral("ToastNotificationContentWidget"));
    auto *contentLayout = new QHBoxLayout(contentWidget);
    contentLayout->setContentsMargins(50, 10, 50, 10);
    contentLayout->setSpacing(15);

    const QString iconPath = NoticeSupport::iconPathForType(m_nType);
    m_pIconLabel = new QLabel(contentWidget);
    m_pIconLabel->setObjectName(QStringLiteral("ToastNotificationIconLabel"));
    m_pIconLabel->setFixedSize(NoticeSupport::kIconSize, NoticeSupport::kIconSize);
    m_pIconLabel->setAlignment(Qt::AlignCenter);
    if (!iconPath.isEmpty())
        m_pIconLabel->setStyleSheet(QStringLiteral("image:url(%1); ").arg(iconPath));

    auto *textLayout = new QVBoxLayout;
    textLayout->setSpacing(5);
    m_pMessageLabel = new QLabel(contentWidget);
    m_pMessageLabel->setObjectName(QStringLiteral("ToastNotificationMessageLabel"));
    // Notice texts come from servers: never interpret them as markup.
    m_pMessageLabel->setTextFormat(Qt::PlainText);
    m_pMessageLabel->setWordWrap(true);
    m_pMessageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_pMessageLabel->setMinimumHeight(40);
    m_pMessageLabel->setFont(NoticeSupport::largerFont(m_pMessageLabel->font()));
    m_pMessageLabel->setText(m_strMessage);
    textLayout->addWidget(m_pMessageLabel, 1);

    m_pLinkLabel = new QLabel(contentWidget);
    m_pLinkLabel->setObjectName(QStringLiteral("ToastNotificationLinkLabel"));
    m_pLinkLabel->setTextFormat(Qt::RichText);
    m_pLinkLabel->setText(NoticeSupport::linkMarkup(
        m_strLink, m_strLinkText.isEmpty() ? tr("Download") : m_strLinkText));
    m_pLinkLabel->setTextInteractionFlags(NoticeSupport::kLinkInteraction);
    m_pLinkLabel->setOpenExternalLinks(false);
    m_pLinkLabel->setWordWrap(true);
    m_pLinkLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_pLinkLabel, &QLabel::linkActivated, this, [this](const QString &activated) {
        // The markup only carries openable links; check again so nothing else can slip out.
        if (NoticeSupport::isOpenableLink(activated))
            emit linkClicked(activated);
    });
    textLayout->addWidget(m_pLinkLabel);
    // A notice that only tells something has no link: no "Download" that leads nowhere.
    if (m_strLink.isEmpty() && m_strLinkText.isEmpty())
        m_pLinkLabel->hide();

    if (!iconPath.isEmpty())
        contentLayout->addWidget(m_pIconLabel);
    else
        m_pIconLabel->hide();
    contentLayout->addLayout(textLayout, 1);
    contentWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mainLayout->addWidget(contentWidget, 1);

    m_pCloseTimer = new QTimer(this);
    m_pCloseTimer->setObjectName(QStringLiteral("ToastNotificationCloseTimer"));
    m_pCloseTimer->setSingleShot(true);
    connect(m_pCloseTimer, &QTimer::timeout, this, &ToastNotification::onTimeout);

    refreshMessageText();
    adjustSize();
}

void ToastNotification::refreshMessageText()
{
    m_pMessageLabel->setText(m_strMessage);
    m_pMessageLabel->setWordWrap(true);
    m_pMessageLabel->setMaximumHeight(NoticeSupport::kQtMaxSize);
    m_pMessageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_pLinkLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QPoint ToastNotification::toastPosition(const QRect &available, const QSize &size)
{
    // From the area's own edges, so screens that do not start at the origin work too.
    return QPoint(available.x() + available.width() - size.width() - kScreenMargin,
                  available.y() + available.height() - size.height() - kScreenMargin);
}

void ToastNotification::showToast()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen)
        move(toastPosition(screen->availableGeometry(), size()));
    show();
    m_shownPos = pos();
    m_nShownHeight = height();
    m_pCloseTimer->start(kLifetimeMs);
}

void ToastNotification::toggleExpanded()
{
    m_bExpanded = !m_bExpanded;
    const int oldHeight = height();
    const int oldY = y();

    setMinimumSize(0, 0);
    setMaximumSize(NoticeSupport::kQtMaxSize, NoticeSupport::kQtMaxSize);
    refreshMessageText();

    if (m_bExpanded) {
        setFixedWidth(NoticeSupport::kNoticeWidth);
        if (layout())
            layout()->activate();
        adjustSize();
        // Grow upwards: the bottom edge stays where it was.
        move(x(), oldY + oldHeight - height());
        return;
    }
    const int shownHeight = m_nShownHeight > 0 ? m_nShownHeight : oldHeight;
    setFixedWidth(NoticeSupport::kNoticeWidth);
    setFixedHeight(shownHeight);
    resize(NoticeSupport::kNoticeWidth, shownHeight);
    if (m_nShownHeight > 0)
        move(m_shownPos);
    // Collapsed after its lifetime ran out while expanded: give it a fresh one rather than
    // leaving it on screen for good.
    if (isVisible() && !m_pCloseTimer->isActive())
        m_pCloseTimer->start(kLifetimeMs);
}

void ToastNotification::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    NoticeSupport::paintPanel(this);
}

void ToastNotification::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        toggleExpanded();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void ToastNotification::onTimeout()
{
    // An expanded toast is being read: leave it open until the user closes it.
    if (m_bExpanded)
        return;
    close();
}

void ToastNotification::onTitleCloseClicked()
{
    close();
}
