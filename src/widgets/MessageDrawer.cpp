#include "internal/MessageDrawer.h"

#include "internal/Resources.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

const QString kDefaultPicture = QStringLiteral(":/default.png");
// Every listed entry gets the link line; the value only has to be non-empty.
const QString kLinkPlaceholder = QStringLiteral("123");
const QString kWebsiteUrl = QStringLiteral("https://www.fenrikstudio.com/");

constexpr int kEmptyListHeight = 300;
constexpr int kMinListWidth = 300;
constexpr int kFittedRows = 3;
constexpr int kEntrySpacing = 10;
constexpr int kEntryMargin = 15;
constexpr int kContentSpacing = 15;
constexpr int kCloseSide = 30;
constexpr int kPictureSide = 100;
constexpr int kToggleWidth = 100;
constexpr int kLinkHeight = 25;
// Extra room under the text: listed entries show it whole, floating ones in a window.
constexpr int kListedTextRoom = 5;
constexpr int kFloatingTextRoom = 10;
// Between the text and the edit's frame; with a one-pixel frame the listed entries' room holds
// both.
constexpr int kTextMargin = 1;
// Large enough never to limit the measured text height.
constexpr int kUnboundedHeight = 1000000;

// Width the edit's text wraps at: inside its frame and its document margins.
int textWidth(const QTextEdit *edit)
{
    const int margins = 2 * edit->frameWidth()
                        + 2 * static_cast<int>(edit->document()->documentMargin());
    return std::max(1, edit->width() - margins);
}

// Fits an entry's text edit to its text at the edit's width, and again whenever that width
// changes: a listed entry is built before the list has its final width. A floating entry with a
// text taller than two lines switches between a two-line preview and the whole text.
class EntryText : public QObject
{
public:
    EntryText(QTextEdit *edit, QPushButton *button, const QString &text, bool floating,
              std::function<void()> heightChanged, QWidget *entry)
        : QObject(entry), m_pEdit(edit), m_pButton(button), m_strText(text), m_bFloating(floating),
          m_heightChanged(std::move(heightChanged)), m_metrics(edit->font()),
          m_nTwoLines(2 * m_metrics.lineSpacing())
    {
        edit->installEventFilter(this);
    }

    void fit()
    {
        m_nFittedWidth = m_pEdit->width();
        m_nWholeHeight = m_metrics
                             .boundingRect(QRect(0, 0, textWidth(m_pEdit), kUnboundedHeight),
                                           Qt::TextWordWrap, m_strText)
                             .height();
        const bool toggles = m_bFloating && m_nWholeHeight > m_nTwoLines;
        m_pButton->setVisible(toggles);
        if (!toggles)
            showText(m_strText,
                     m_nWholeHeight + (m_bFloating ? kFloatingTextRoom : kListedTextRoom));
        else if (m_bWhole)
            showWhole();
        else
            showPreview();
        if (m_heightChanged)
            m_heightChanged();
    }

    void toggle()
    {
        if (m_bWhole)
            showPreview();
        else
            showWhole();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Heights are set here; only a new width changes where the text wraps.
        if (watched == m_pEdit && event->type() == QEvent::Resize &&
            m_pEdit->width() != m_nFittedWidth)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void showText(const QString &text, int height)
    {
        // Setting the same text again would throw away the reader's selection.
        if (m_pEdit->toPlainText() != text)
            m_pEdit->setPlainText(text);
        m_pEdit->setFixedHeight(height);
    }

    void showPreview()
    {
        const QStringList lines = m_strText.split(QLatin1Char('\n'));
        QString preview = m_strText;
        if (lines.size() >= 2) {
            const int width = textWidth(m_pEdit);
            preview = m_metrics.elidedText(lines.at(0), Qt::ElideRight, width) + QLatin1Char('\n')
                      + m_metrics.elidedText(lines.at(1), Qt::ElideRight, width)
                      + QStringLiteral("...");
        }
        showText(preview, m_nTwoLines + kFloatingTextRoom);
        m_pButton->setText(QCoreApplication::translate("MessageDrawer", "Show All"));
        m_bWhole = false;
    }

    void showWhole()
    {
        showText(m_strText, m_nWholeHeight + kFloatingTextRoom);
        m_pButton->setText(QCoreApplication::translate("MessageDrawer", "Collapse"));
        m_bWhole = true;
    }

    QTextEdit *m_pEdit;
    QPushButton *m_pButton;
    QString m_strText;
    bool m_bFloating;
    std::function<void()> m_heightChanged;
    QFontMetrics m_metrics;
    int m_nTwoLines;
    int m_nWholeHeight = 0;
    int m_nFittedWidth = -1;
    bool m_bWhole = false;
};

} // namespace

MessageDrawer::MessageDrawer(QWidget *parent)
    : QWidget(parent)
{
    initWidgetResources();
    // The drawer shows its own list, so the list lives and dies with it.
    m_pList = new QListWidget(this);
    m_pList->setSelectionMode(QAbstractItemView::NoSelection);
    m_pList->setFocusPolicy(Qt::NoFocus);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pList->setMinimumWidth(kMinListWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pList);
    // The list is fitted to its rows; the drawer keeps it at its top.
    layout->addStretch();
    updateListHeight();
}

MessageDrawer::~MessageDrawer() = default;

void MessageDrawer::addMessage(const QString &text, const QPixmap &picture, bool floating)
{
    if (floating) {
        QWidget *entry = createMessageWidget(text, picture, kLinkPlaceholder, true, 0);
        entry->show();
        return;
    }

    if (m_nMaxMessages > 0 && m_pList->count() >= m_nMaxMessages)
        delete m_pList->takeItem(0);

    QWidget *entry = createMessageWidget(text, picture, kLinkPlaceholder, false,
                                         m_pList->viewport()->width());
    auto *item = new QListWidgetItem(m_pList);
    item->setSizeHint(entry->sizeHint());
    m_pList->setItemWidget(item, entry);
    m_pList->scrollToBottom();
    updateListHeight();
}

void MessageDrawer::removeMessage(int index)
{
    if (index < 0 || index >= m_pList->count())
        return;
    delete m_pList->takeItem(index);
    updateListHeight();
    emit messageClosed(index);
}

void MessageDrawer::setMaxMessages(int maxMessages)
{
    m_nMaxMessages = std::max(0, maxMessages);
    if (m_nMaxMessages == 0)
        return;
    bool removed = false;
    while (m_pList->count() > m_nMaxMessages) {
        delete m_pList->takeItem(0);
        removed = true;
        emit messageClosed(0);
    }
    if (removed)
        updateListHeight();
}

int MessageDrawer::messageCount() const
{
    return m_pList->count();
}

void MessageDrawer::clearMessages()
{
    m_pList->clear();
    updateListHeight();
}

void MessageDrawer::openUrl(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}

QWidget *MessageDrawer::createMessageWidget(const QString &text, const QPixmap &picture,
                                            const QString &link, bool floating, int width)
{
    // A floating entry is a window of its own; the drawer still owns it.
    QWidget *entry = floating ? new QWidget(this, Qt::Window | Qt::FramelessWindowHint)
                              : new QWidget(m_pList->viewport());
    auto *layout = new QVBoxLayout(entry);
    layout->setSpacing(kEntrySpacing);
    layout->setContentsMargins(kEntryMargin, kEntryMargin, kEntryMargin, kEntryMargin);
    entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    auto *closeButton = new QPushButton(QStringLiteral("×"), entry);
    closeButton->setFixedSize(kCloseSide, kCloseSide);
    closeButton->setStyleSheet(QStringLiteral("QPushButton { font-size: 18px; border: none; }"));
    closeRow->addWidget(closeButton);
    layout->addLayout(closeRow);
    if (floating) {
        connect(closeButton, &QPushButton::clicked, entry, [entry] {
            entry->close();
            // Not at once: the click that got us here is still being delivered to the button.
            entry->deleteLater();
        });
    } else {
        connect(closeButton, &QPushButton::clicked, this,
                [this, entry] { closeListedEntry(entry); });
    }

    auto *contentRow = new QHBoxLayout;
    contentRow->setSpacing(kContentSpacing);
    auto *pictureLabel = new QLabel(entry);
    pictureLabel->setScaledContents(true);
    pictureLabel->setPixmap(picture.isNull() ? QPixmap(kDefaultPicture) : picture);
    pictureLabel->setFixedSize(kPictureSide, kPictureSide);
    pictureLabel->setStyleSheet(QStringLiteral("border: 1px solid #ccc;"));
    contentRow->addWidget(pictureLabel);

    auto *textColumn = new QVBoxLayout;
    auto *textEdit = new QTextEdit(entry);
    textEdit->setReadOnly(true);
    textEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    textEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The room the box keeps beyond its text must hold the frame and this margin.
    textEdit->document()->setDocumentMargin(kTextMargin);
    // Messages may come from a machine or a server: never interpret them as markup.
    textEdit->setAcceptRichText(false);
    textColumn->addWidget(textEdit);
    auto *toggleButton = new QPushButton(entry);
    toggleButton->setFixedWidth(kToggleWidth);
    textColumn->addWidget(toggleButton, 0, Qt::AlignRight);
    contentRow->addLayout(textColumn);
    layout->addLayout(contentRow);

    if (!link.isEmpty()) {
        auto *linkLabel = new QLabel(entry);
        linkLabel->setAlignment(Qt::AlignCenter);
        linkLabel->setFixedHeight(kLinkHeight);
        linkLabel->setTextFormat(Qt::RichText);
        linkLabel->setOpenExternalLinks(false);
        linkLabel->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                               .arg(kWebsiteUrl, tr("Visit the Fenrik website").toHtmlEscaped()));
        connect(linkLabel, &QLabel::linkActivated, this, &MessageDrawer::openUrl);
        layout->addWidget(linkLabel);
    }

    // Measure at the width the text will really have, not at a fresh widget's default width.
    entry->resize(floating ? entry->sizeHint().width() : std::max(width, 1),
                  entry->sizeHint().height());
    layout->activate();

    // A listed entry's row follows its entry's height.
    std::function<void()> heightChanged;
    if (!floating) {
        heightChanged = [this, entry] {
            for (int row = 0; row < m_pList->count(); ++row) {
                QListWidgetItem *item = m_pList->item(row);
                if (m_pList->itemWidget(item) == entry) {
                    // The inner layouts keep their old sizes until the entry's layout runs.
                    entry->layout()->activate();
                    item->setSizeHint(entry->sizeHint());
                    updateListHeight();
                    return;
                }
            }
        };
    }
    auto *entryText = new EntryText(textEdit, toggleButton, text, floating, heightChanged, entry);
    entryText->fit();
    connect(toggleButton, &QPushButton::clicked, entryText, [entryText] { entryText->toggle(); });
    layout->activate();
    if (floating)
        entry->adjustSize();
    return entry;
}

void MessageDrawer::closeListedEntry(QWidget *entry)
{
    for (int row = 0; row < m_pList->count(); ++row) {
        if (m_pList->itemWidget(m_pList->item(row)) != entry)
            continue;
        // The list releases the entry with deleteLater, so the clicked button survives this.
        delete m_pList->takeItem(row);
        updateListHeight();
        emit messageClosed(row);
        return;
    }
}

void MessageDrawer::updateListHeight()
{
    const int rows = std::min(m_pList->count(), kFittedRows);
    int height = kEmptyListHeight;
    if (rows > 0) {
        height = 0;
        for (int row = 0; row < rows; ++row)
            height += m_pList->item(row)->sizeHint().height();
        if (rows > 1)
            height += (rows - 1) * m_pList->spacing();
        height += 2 * m_pList->frameWidth();
    }
    m_pList->setFixedHeight(height);
    if (m_pList->width() < kMinListWidth)
        m_pList->resize(kMinListWidth, height);
}
