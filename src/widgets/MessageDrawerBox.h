#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class MessageItem;
class QLabel;
class QPaintEvent;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

/// The main window's notification box: a frameless rounded panel, 480 px wide, listing
/// MessageItem entries newest first. Its height follows the entry count (one to four entries,
/// scrolling beyond); closing only hides it. GUI thread only.
class MessageDrawerBox : public QWidget
{
    Q_OBJECT

public:
    explicit MessageDrawerBox(QWidget *parent = nullptr);
    ~MessageDrawerBox() override;

    /// Adds an entry on top; the box owns it. `type` as for MessageItem.
    void addMessage(int type, const QString &title, const QString &message, const QString &link,
                    const QString &linkText);

signals:
    void sigOneItemlinkClicked(MessageItem &itemSelf, const QString &link);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void removeMessage(MessageItem *item);
    void onCloseClicked();

private:
    void initUi();
    void updateSeparators();
    void applySizeRule();

    QLabel *m_pTitleLabel = nullptr;
    QPushButton *m_pCloseButton = nullptr;
    QScrollArea *m_pScrollArea = nullptr;
    QWidget *m_pMessagesWidget = nullptr;
    QVBoxLayout *m_pMessagesLayout = nullptr;
    QList<MessageItem *> m_lstItems;
    QWidget *m_pHeaderWidget = nullptr;
};
