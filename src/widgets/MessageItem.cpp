/*
 * Shows one notification as a row of icon, texts and delete button above a separator line. The
 * constructor stores the texts, initUi() builds the labels from them, and updateMessageText()
 * fills the message label according to m_bExpanded. A left double click flips that flag, changes
 * the height limits and reports the change. The item does not delete itself or open links; it
 * emits signals and leaves both to its owner.
 */
#include "MessageItem.h"

#include "internal/NoticeSupport.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr int kElideWidth = 600;

// C++ keeps the sign of the dividend in %, so negative types need the shift back into range: with
// six types, -1 becomes 5 and 7 becomes 1.
int normalisedType(int type)
{
    const int rest = type % NoticeSupport::kTypeCount;
    return rest < 0 ? rest + NoticeSupport::kTypeCount : rest;
}

} // namespace

// Skips initUi(), so the child pointers stay null; this is why setSeparatorVisible() and
// updateMessageText() test them first.
MessageItem::MessageItem() = default;

MessageItem::MessageItem(int type, const QString &title, const QString &message,
                         const QString &link, const QString &linkText, QWidget *parent)
    : QWidget(parent)
    , m_nType(normalisedType(type))
    , m_strTitle(title)
    , m_strMessage(message)
    , m_strLink(link)
    , m_strLinkText(linkText)
{
    initWidgetResources();
    initUi();
}

MessageItem::~MessageItem() = default;

void MessageItem::initUi()
{
    setObjectName(QStringLiteral("MessageItem"));
    // Lets the style sheet's background rule paint a plain QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(m_nCollapsedHeight);
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    auto *rowWidget = new QWidget(this);
    rowWidget->setObjectName(QStringLiteral("MessageItemRowWidget"));
    auto *rowLayout = new QHBoxLayout(rowWidget);
    rowLayout->setContentsMargins(10, 10, 10, 10);
    rowLayout->setSpacing(15);

    // An empty path means the type has no icon; the label is then left out of the row and hidden,
    // so the texts start at the left margin.
    const QString iconPath = NoticeSupport::iconPathForType(m_nType);
    m_pIconLabel = new QLabel(rowWidget);
    m_pIconLabel->setObjectName(QStringLiteral("MessageItemIconLabel"));
    m_pIconLabel->setFixedSize(NoticeSupport::kIconSize, NoticeSupport::kIconSize);
    m_pIconLabel->setAlignment(Qt::AlignCenter);
    if (!iconPath.isEmpty())
        m_pIconLabel->setStyleSheet(QStringLiteral("image:url(%1); ").arg(iconPath));

    auto *textLayout = new QVBoxLayout;
    textLayout->setSpacing(5);
    // Titles and messages come from servers: never interpret them as markup.
    m_pTitleLabel = new QLabel(rowWidget);
    m_pTitleLabel->setObjectName(QStringLiteral("MessageItemTitleLabel"));
    m_pTitleLabel->setTextFormat(Qt::PlainText);
    m_pTitleLabel->setText(m_strTitle);
    m_pTitleLabel->setFont(NoticeSupport::boldLargerFont(m_pTitleLabel->font()));
    textLayout->addWidget(m_pTitleLabel);

    m_pMessageLabel = new QLabel(rowWidget);
    m_pMessageLabel->setObjectName(QStringLiteral("MessageItemMessageLabel"));
    m_pMessageLabel->setTextFormat(Qt::PlainText);
    m_pMessageLabel->setWordWrap(true);
    // A collapsed message may wrap past its height limit; clip the tail, not the first line.
    m_pMessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textLayout->addWidget(m_pMessageLabel);

    m_pLinkLabel = new QLabel(rowWidget);
    m_pLinkLabel->setObjectName(QStringLiteral("MessageItemLinkLabel"));
    m_pLinkLabel->setTextFormat(Qt::RichText);
    // Passed through linkMarkup() because this label, unlike the two above, interprets rich text.
    m_pLinkLabel->setText(NoticeSupport::linkMarkup(
        m_strLink, m_strLinkText.isEmpty() ? tr("Download") : m_strLinkText));
    m_pLinkLabel->setTextInteractionFlags(NoticeSupport::kLinkInteraction);
    m_pLinkLabel->setOpenExternalLinks(false);
    m_pLinkLabel->setWordWrap(true);
    connect(m_pLinkLabel, &QLabel::linkActivated, this, [this](const QString &activated) {
        // The markup only carries openable links; check again so nothing else can slip out.
        if (NoticeSupport::isOpenableLink(activated))
            emit linkClicked(*this, activated);
    });
    textLayout->addWidget(m_pLinkLabel);

    m_pDeleteButton = new QPushButton(QStringLiteral("×"), rowWidget);
    m_pDeleteButton->setObjectName(QStringLiteral("MessageItemDeleteButton"));
    m_pDeleteButton->setFixedSize(24, 24);
    connect(m_pDeleteButton, &QPushButton::clicked, this, &MessageItem::onDeleteClicked);

    if (!iconPath.isEmpty())
        rowLayout->addWidget(m_pIconLabel);
    else
        m_pIconLabel->hide();
    // The stretch factor gives the texts all spare width, which keeps the delete button at the
    // right edge.
    rowLayout->addLayout(textLayout, 1);
    rowLayout->addWidget(m_pDeleteButton, 0, Qt::AlignCenter);

    m_pSeparator = new QFrame(this);
    m_pSeparator->setObjectName(QStringLiteral("MessageItemSeparator"));
    m_pSeparator->setFrameShape(QFrame::HLine);
    m_pSeparator->setFrameShadow(QFrame::Plain);
    m_pSeparator->setFixedHeight(1);
    m_pSeparator->setStyleSheet(QStringLiteral("color: #EAEBEE;"));
    m_pSeparator->hide();

    mainLayout->addWidget(rowWidget);
    mainLayout->addWidget(m_pSeparator);

    // Has to follow the creation of the message label, which has no text until this call.
    updateMessageText();
}

void MessageItem::updateMessageText()
{
    if (!m_pMessageLabel)
        return;
    if (m_bExpanded) {
        m_pMessageLabel->setText(m_strMessage);
        m_pMessageLabel->setMaximumHeight(NoticeSupport::kQtMaxSize);
    } else {
        const QFontMetrics metrics(m_pMessageLabel->font());
        // Elided as if on a single line of 600 pixels, then wrapped by the label if its column is
        // narrower. The full text stays in m_strMessage, so expanding can restore it.
        m_pMessageLabel->setText(metrics.elidedText(m_strMessage, Qt::ElideRight, kElideWidth));
        // Room for two lines and 10 pixels more: a line spacing of 16 gives 42.
        m_pMessageLabel->setMaximumHeight(metrics.lineSpacing() * 2 + 10);
    }
    m_pMessageLabel->setWordWrap(true);
}

void MessageItem::setSeparatorVisible(bool visible)
{
    if (m_pSeparator)
        m_pSeparator->setVisible(visible);
}

void MessageItem::toggleExpanded()
{
    m_bExpanded = !m_bExpanded;
    if (m_bExpanded) {
        // setFixedHeight() pinned both minimum and maximum, so growing needs the maximum lifted;
        // the minimum keeps a short message from shrinking the row below its collapsed height.
        setMaximumHeight(NoticeSupport::kQtMaxSize);
        setMinimumHeight(m_nCollapsedHeight);
    } else {
        setFixedHeight(m_nCollapsedHeight);
    }
    updateMessageText();
    // Emitted last, so a receiver that measures the item sees the new limits and text.
    emit heightChanged();
}

void MessageItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        toggleExpanded();
        event->accept();
        return;
    }
    // Double clicks with other buttons get the default QWidget handling.
    QWidget::mouseDoubleClickEvent(event);
}

void MessageItem::onDeleteClicked()
{
    // The owner decides what happens to the item; it must not be deleted directly in a connected
    // slot, as the button's click is still being delivered.
    emit deleteClicked();
}

void MessageItem::onLinkClicked()
{
}
