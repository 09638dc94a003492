/*
 * Builds a frameless notification window and keeps its entries in two parallel places: the
 * scrolled column layout and m_lstItems, both newest first. Adding or removing an entry changes
 * both, then refreshes the separators and the window size. Entries never delete themselves; their
 * signals lead back here, where deletion is carried out or link clicks are passed on. Closing the
 * window leaves the entries in place, so they are still there when it is shown again.
 */
#include "MessageDrawerBox.h"

#include "MessageItem.h"
#include "internal/NoticeSupport.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace {

constexpr int kItemHeight = 120;
// Added once to the height of the rows, whatever their number: two entries give 120 * 2 + 90 =
// 330.
constexpr int kChromeHeight = 90;
constexpr int kMaxVisibleItems = 4;

} // namespace

MessageDrawerBox::MessageDrawerBox(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    initWidgetResources();
    setAttribute(Qt::WA_TranslucentBackground);
    initUi();
    applySizeRule();
}

MessageDrawerBox::~MessageDrawerBox() = default;

void MessageDrawerBox::initUi()
{
    setWindowTitle(tr("Notification"));
    setMinimumWidth(NoticeSupport::kNoticeWidth);
    setObjectName(QStringLiteral("MessageDrawerBox"));

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    m_pHeaderWidget = new QWidget(this);
    m_pHeaderWidget->setObjectName(QStringLiteral("MessageDrawerBoxHeaderWidget"));
    m_pHeaderWidget->setFixedHeight(NoticeSupport::kHeaderHeight);
    auto *headerLayout = new QHBoxLayout(m_pHeaderWidget);
    headerLayout->setContentsMargins(15, 10, 15, 10);
    m_pTitleLabel = new QLabel(tr("Notification"), m_pHeaderWidget);
    m_pTitleLabel->setObjectName(QStringLiteral("MessageDrawerBoxTitleLabel"));
    m_pTitleLabel->setFont(NoticeSupport::boldLargerFont(m_pTitleLabel->font()));
    headerLayout->addWidget(m_pTitleLabel);
    headerLayout->addStretch();
    m_pCloseButton = new QPushButton(QStringLiteral("×"), m_pHeaderWidget);
    m_pCloseButton->setObjectName(QStringLiteral("MessageDrawerBoxCloseButton"));
    m_pCloseButton->setFixedSize(24, 24);
    connect(m_pCloseButton, &QPushButton::clicked, this, &MessageDrawerBox::onCloseClicked);
    headerLayout->addWidget(m_pCloseButton);
    mainLayout->addWidget(m_pHeaderWidget);

    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("MessageDrawerBoxScrollArea"));
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    m_pMessagesWidget = new QWidget;
    m_pMessagesWidget->setObjectName(QStringLiteral("MessageDrawerBoxMessagesWidget"));
    m_pMessagesLayout = new QVBoxLayout(m_pMessagesWidget);
    m_pMessagesLayout->setSpacing(0);
    m_pMessagesLayout->setContentsMargins(20, 20, 20, 20);
    // Entries are inserted at index 0, so this stretch stays last and pushes a short list to the
    // top.
    m_pMessagesLayout->addStretch();
    m_pScrollArea->setWidget(m_pMessagesWidget);
    mainLayout->addWidget(m_pScrollArea);
}

void MessageDrawerBox::addMessage(int type, const QString &title, const QString &message,
                                  const QString &link, const QString &linkText)
{
    auto *item = new MessageItem(type, title, message, link, linkText, this);
    item->setFixedHeight(kItemHeight);
    // The layout reparents it into the scrolled column; the box still owns it through that.
    m_pMessagesLayout->insertWidget(0, item);
    // Prepending mirrors the insertion at layout index 0; updateSeparators() relies on list order
    // being screen order.
    m_lstItems.prepend(item);

    connect(item, &MessageItem::deleteClicked, this, [this, item] { removeMessage(item); });
    connect(item, &MessageItem::heightChanged, this, &MessageDrawerBox::applySizeRule);
    connect(item, &MessageItem::linkClicked, this, &MessageDrawerBox::sigOneItemlinkClicked);

    updateSeparators();
    applySizeRule();
}

void MessageDrawerBox::removeMessage(MessageItem *item)
{
    // An entry leaves the list before its deferred deletion, so a second request for it ends here.
    if (!m_lstItems.removeOne(item))
        return;
    m_pMessagesLayout->removeWidget(item);
    item->hide();
    // Its own button's click is still on the stack.
    item->deleteLater();
    updateSeparators();
    applySizeRule();
}

void MessageDrawerBox::onCloseClicked()
{
    close();
}

void MessageDrawerBox::updateSeparators()
{
    // The bottom entry has no line under it: with three entries, 0 and 1 show theirs and 2 hides
    // its own. Both adding and removing can change which entry is last, so all are set again.
    for (int i = 0; i < m_lstItems.size(); ++i)
        m_lstItems.at(i)->setSeparatorVisible(i + 1 < m_lstItems.size());
}

void MessageDrawerBox::applySizeRule()
{
    // An empty box keeps the height of one entry, 120 + 90 = 210, and six entries get that of
    // four, 570. Expanded entries count like collapsed ones; their extra height is reached by
    // scrolling.
    const int shown = std::clamp(static_cast<int>(m_lstItems.size()), 1, kMaxVisibleItems);
    setFixedSize(NoticeSupport::kNoticeWidth, kItemHeight * shown + kChromeHeight);
}

void MessageDrawerBox::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    NoticeSupport::paintPanel(this);
}
