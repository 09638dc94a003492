#pragma once

#include <QWidget>

class QListWidget;
class QPixmap;
class QString;

/// A list of message entries, each with a picture, a read-only plain text, a link line and a
/// close button. A floating entry is instead a frameless window of its own that previews long
/// texts in two lines with a "Show All" toggle. The drawer owns its list and its floating
/// entries. GUI thread only.
class MessageDrawer : public QWidget
{
    Q_OBJECT

public:
    explicit MessageDrawer(QWidget *parent = nullptr);
    ~MessageDrawer() override;

    /// `text` is shown as plain text; a null `picture` shows the default picture. With a
    /// maximum set and reached, the oldest row is dropped without a signal.
    void addMessage(const QString &text, const QPixmap &picture, bool floating);
    /// Removes the row at `index` and emits messageClosed; out-of-range indexes do nothing.
    void removeMessage(int index);
    /// 0 (or less) for no limit; a lower limit drops rows from the top, each announced with
    /// messageClosed(0).
    void setMaxMessages(int maxMessages);
    int maxMessages() const { return m_nMaxMessages; }
    int messageCount() const;
    /// Empties the list without signals.
    void clearMessages();
    QListWidget *listWidget() const { return m_pList; }

signals:
    void messageClicked(int index);
    void messageClosed(int index);

private slots:
    void openUrl(const QString &url);

private:
    // Floating entries become windows owned by the drawer; listed ones are laid out at
    // `width`, the width the list will give them.
    QWidget *createMessageWidget(const QString &text, const QPixmap &picture, const QString &link,
                                 bool floating, int width);
    void closeListedEntry(QWidget *entry);
    void updateListHeight();

    QListWidget *m_pList = nullptr;
    int m_nMaxMessages = 0;
};
