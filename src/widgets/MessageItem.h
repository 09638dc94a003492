#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QMouseEvent;
class QPushButton;

/// One entry of the notification box: type icon, bold title, message (elided to one line until
/// expanded with a left double click), link and a delete button. Texts are plain text; only
/// https, "firmware://" and "machine://" links are clickable. GUI thread only.
class MessageItem : public QWidget
{
    Q_OBJECT

public:
    /// An entry without parent, texts or content.
    MessageItem();
    /// `type` is taken modulo 6 (0 success ... 4 information, 5 none). An empty `linkText`
    /// shows "Download".
    MessageItem(int type, const QString &title, const QString &message, const QString &link,
                const QString &linkText, QWidget *parent = nullptr);
    ~MessageItem() override;

    void setSeparatorVisible(bool visible);
    void toggleExpanded();
    bool isExpanded() const { return m_bExpanded; }

signals:
    void deleteClicked();
    void heightChanged();
    void linkClicked(MessageItem &itemSelf, const QString &link);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private slots:
    void onDeleteClicked();
    void onLinkClicked();

private:
    void initUi();
    void updateMessageText();

    int m_nType = 5;
    QString m_strTitle;
    QString m_strMessage;
    QString m_strLink;
    QString m_strLinkText;
    QLabel *m_pIconLabel = nullptr;
    QLabel *m_pTitleLabel = nullptr;
    QLabel *m_pMessageLabel = nullptr;
    QLabel *m_pLinkLabel = nullptr;
    QPushButton *m_pDeleteButton = nullptr;
    QFrame *m_pSeparator = nullptr;
    bool m_bExpanded = false;
    int m_nCollapsedHeight = 120;
};
