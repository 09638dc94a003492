/*
 * Declares a dialog whose owner passes notes and button states in through plain calls and learns
 * of the user's choices through signals, so neither side needs to know the other's widgets.
 */
#pragma once

#include <QDialog>
#include <QPoint>

// Forward declarations are enough because the class holds only pointers to these types; code that
// uses the widgets has to include their headers.
class MenuTitleWdg;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TooltipButton;

// The release notes of the firmware release service, in a frameless dialog the user can drag.
// Its buttons only signal; the firmware page does the work.
class ControlUpdateLogDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ControlUpdateLogDlg(QWidget *parent = nullptr);
    ~ControlUpdateLogDlg() override;

    void clearNotes();
    void appendNotes(const QString &text);
    void scrollNotesToTop();
    QString notes() const;
    void setDownloadEnabled(bool enabled);
    void setUpdatesEnabled(bool enabled);
    void setOnlineUpdateEnabled(bool enabled);
    bool isOnlineUpdateEnabled() const;
    void setCheckOnStartUp(int value);

signals:
    void sigOpenDownloadPage();
    void sigSelectDownloadFirmware();
    void sigCheckUpdateStartUp(int state);
    void sigUpdateURL();
    void sigControllerClicked();
    void sigFirmwareClicked();
    void sigClosed();

public slots:
    void sltCloseWindow();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    // These names follow the on_object_signal pattern that QMetaObject::connectSlotsByName looks
    // for. If that call is used together with an explicit connect, one click runs the slot twice.
    void on_pushButton_UpdateLog_Close_clicked();
    void on_pushButton_UpdateLog_Updates_clicked();
    void on_pushButton_UpdateLog_Download_clicked();
    void on_pushButton_UpdateLog_UrlUpdates_clicked();

private:
    void retranslate();

    // A default QPoint is (0, 0), so it needs no initializer, while the flag and the pointers
    // below would start with undefined values without theirs.
    QPoint m_dragOffset;
    bool m_bDragging = false;
    QCheckBox *m_pStartUp = nullptr;
    QLabel *m_pTip = nullptr;
    TooltipButton *m_pController = nullptr;
    TooltipButton *m_pFirmware = nullptr;
    MenuTitleWdg *m_pTitle = nullptr;
    QPlainTextEdit *m_pNotes = nullptr;
    QPushButton *m_pDownload = nullptr;
    QPushButton *m_pUpdates = nullptr;
    QPushButton *m_pUrlUpdates = nullptr;
    QPushButton *m_pClose = nullptr;
};
