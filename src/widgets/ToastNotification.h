#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QMouseEvent;
class QPaintEvent;
class QPushButton;
class QTimer;

/// A frameless, stay-on-top notice window with a type icon, a message and a link. It closes
/// itself 10 s after showToast() unless the user expanded it with a double click, and deletes
/// itself on close. Only https, "firmware://" and "machine://" links are clickable; others show as
/// plain text. The message is always plain text. GUI thread only.
class ToastNotification : public QWidget
{
    Q_OBJECT

public:
    /// `type`: 0 success, 1 question, 2 error, 3 warning, 4 information, 5 none (no icon).
    /// An empty `linkText` shows "Download". The parent owns the window.
    ToastNotification(int type, const QString &message, const QString &link,
                      const QString &linkText, QWidget *parent = nullptr);
    ~ToastNotification() override;

    /// Places the toast 50 px from the bottom-right corner of the primary screen's available
    /// area, shows it and starts its close timer.
    void showToast();
    void toggleExpanded();

    /// Top-left position of a window of `size` lying 50 px left of and above the bottom-right
    /// corner of `available`.
    static QPoint toastPosition(const QRect &available, const QSize &size);

signals:
    void linkClicked(const QString &link);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private slots:
    void onTimeout();
    void onTitleCloseClicked();

private:
    void initUi();
    void refreshMessageText();

    int m_nType = 5;
    QString m_strMessage;
    QString m_strLink;
    QString m_strLinkText;
    QTimer *m_pCloseTimer = nullptr;
    QLabel *m_pTitleLabel = nullptr;
    QPushButton *m_pTitleCloseButton = nullptr;
    QLabel *m_pIconLabel = nullptr;
    QLabel *m_pMessageLabel = nullptr;
    QLabel *m_pLinkLabel = nullptr;
    QWidget *m_pHeaderWidget = nullptr;
    bool m_bExpanded = false;
    QPoint m_shownPos;
    int m_nShownHeight = 0;
};
