/*
 * Lays out a frameless dialog that shows read-only update notes above a row of buttons. It carries
 * out no update itself: the action buttons and the check box are passed on as signals, and the
 * owner fills the notes and enables buttons through the setters. Several controls start hidden and
 * Online Update starts disabled. As the window has no system title bar, the three mouse handlers
 * move it, sharing m_bDragging and m_dragOffset.
 */
#include "internal/ControlUpdateLogDlg.h"

#include <widgets/MenuTitleWdg.h>
#include <widgets/TooltipButton.h>

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// Makes a new item for each call, because a layout takes ownership of its spacer and deletes it.
QSpacerItem *expanding()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// Creates every widget before the closing retranslate call, which sets captions on all the buttons
// and on the title.
ControlUpdateLogDlg::ControlUpdateLogDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ControlUpdateLogDlg"));
    resize(1019, 586);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("widget_ControlUpdateLogDlg"));
    body->setAttribute(Qt::WA_StyledBackground);
    // The window itself is see-through; the panel carries the dialog's face.
    body->setStyleSheet(QStringLiteral(
        "QWidget#widget_ControlUpdateLogDlg { background: #FFFFFF; border-radius: 8px; }"));
    outer->addWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    m_pTitle = new MenuTitleWdg(body);
    m_pTitle->setObjectName(QStringLiteral("widget_title"));
    m_pTitle->setMinimumHeight(48);
    column->addWidget(m_pTitle);
    auto *notesPanel = new QWidget(body);
    notesPanel->setObjectName(QStringLiteral("widget_2"));
    auto *notesColumn = new QVBoxLayout(notesPanel);
    notesColumn->setSpacing(0);
    notesColumn->setContentsMargins(24, 24, 24, 0);
    m_pNotes = new QPlainTextEdit(notesPanel);
    m_pNotes->setObjectName(QStringLiteral("plainTextEdit_UpdateLog"));
    notesColumn->addWidget(m_pNotes);
    // The stretch factor gives the notes all the extra height when the dialog grows.
    column->addWidget(notesPanel, 1);
    auto *line = new QLabel(body);
    line->setObjectName(QStringLiteral("label_line"));
    line->setMaximumHeight(1);
    column->addWidget(line);
    auto *buttonsPanel = new QWidget(body);
    buttonsPanel->setObjectName(QStringLiteral("widget"));
    auto *buttons = new QHBoxLayout(buttonsPanel);
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 0, 24, 0);
    buttons->addSpacerItem(expanding());
    buttons->addSpacerItem(new QSpacerItem(808, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *tip = new QLabel(buttonsPanel);
    tip->setObjectName(QStringLiteral("label_Tip"));
    tip->setMinimumWidth(280);
    buttons->addWidget(tip);
    m_pDownload = new QPushButton(buttonsPanel);
    m_pUpdates = new QPushButton(buttonsPanel);
    m_pUrlUpdates = new QPushButton(buttonsPanel);
    m_pClose = new QPushButton(buttonsPanel);
    for (QPushButton *button : {m_pDownload, m_pUpdates, m_pUrlUpdates, m_pClose}) {
        button->setMinimumSize(97, 32);
        // Otherwise a QDialog lets the Enter key click one of these buttons.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // At least its size; a longer caption in another language must not be cut.
    m_pUrlUpdates->setMinimumSize(97, 32);
    m_pUrlUpdates->setMaximumHeight(32);
    column->addWidget(buttonsPanel);
    connect(m_pClose, &QPushButton::clicked, this,
            &ControlUpdateLogDlg::on_pushButton_UpdateLog_Close_clicked);
    connect(m_pUpdates, &QPushButton::clicked, this,
            &ControlUpdateLogDlg::on_pushButton_UpdateLog_Updates_clicked);
    connect(m_pDownload, &QPushButton::clicked, this,
            &ControlUpdateLogDlg::on_pushButton_UpdateLog_Download_clicked);
    connect(m_pUrlUpdates, &QPushButton::clicked, this,
            &ControlUpdateLogDlg::on_pushButton_UpdateLog_UrlUpdates_clicked);
    // The slots are connected explicitly above and do not depend on Qt's matching of
    // on_..._clicked to object names, so these names can differ from the slots'.
    m_pClose->setObjectName(QStringLiteral("btnMain_pushButton_UpdateLog_Close"));
    m_pUpdates->setObjectName(QStringLiteral("btnMain_pushButton_UpdateLog_Updates"));
    m_pDownload->setObjectName(QStringLiteral("btnMain_pushButton_UpdateLog_Download"));
    m_pUrlUpdates->setObjectName(QStringLiteral("btnMain_pushButton_UpdateLog_UrlUpdates"));

    m_pTitle->setContentsMargins(16, 12, 16, 0);
    connect(m_pTitle, &MenuTitleWdg::sigCloseWindow, this, &ControlUpdateLogDlg::sltCloseWindow);
    m_pNotes->setReadOnly(true);
    m_pNotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    // The six items go in directly after the first item of the title row, and anything that
    // followed it moves behind them. qMin caps each position at the current count, so with an
    // empty row they are simply appended in the same order.
    QHBoxLayout *titleRow = m_pTitle->titleLayout();
    m_pStartUp = new QCheckBox(m_pTitle);
    m_pTip = new QLabel(m_pTitle);
    m_pTip->setObjectName(QStringLiteral("ControlUpdateLogDlg_tipLabel"));
    titleRow->insertSpacerItem(qMin(1, titleRow->count()), expanding());
    titleRow->insertWidget(qMin(2, titleRow->count()), m_pStartUp);
    titleRow->insertSpacerItem(qMin(3, titleRow->count()), expanding());
    titleRow->insertSpacerItem(qMin(4, titleRow->count()), expanding());
    titleRow->insertWidget(qMin(5, titleRow->count()), m_pTip);
    titleRow->insertSpacerItem(qMin(6, titleRow->count()), expanding());
    // Forwards every change of state, including those made by setCheckOnStartUp.
    connect(m_pStartUp, &QCheckBox::stateChanged, this, &ControlUpdateLogDlg::sigCheckUpdateStartUp);
    m_pStartUp->hide();

    m_pController = new TooltipButton(buttonsPanel);
    m_pFirmware = new TooltipButton(buttonsPanel);
    m_pController->setObjectName(QStringLiteral("btnMainControlUpdateLogDlg_cusBtnController"));
    m_pFirmware->setObjectName(QStringLiteral("btnMainControlUpdateLogDlg_cusBtnFirmware"));
    // Positions 0 and 1 lie before the expanding spacers, so these two buttons sit at the left
    // edge while the others stay at the right.
    buttons->insertWidget(0, m_pController);
    buttons->insertWidget(1, m_pFirmware);
    for (TooltipButton *button : {m_pController, m_pFirmware})
        button->setFixedSize(97, 32);
    connect(m_pController, &QPushButton::clicked, this, &ControlUpdateLogDlg::sigControllerClicked);
    connect(m_pFirmware, &QPushButton::clicked, this, &ControlUpdateLogDlg::sigFirmwareClicked);
    m_pController->hide();
    m_pFirmware->hide();

    // Without a frame the system offers no way to drag the window, which is why the mouse handlers
    // below do it.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Needed for the rounded corners: the area outside the panel's 8 pixel radius would otherwise
    // be painted as part of a square window.
    setAttribute(Qt::WA_TranslucentBackground);
    // Replaces the size set at the top of the constructor, so the dialog opens at 850 by 580.
    resize(850, 580);
    move(650, 330);
    m_pDownload->hide();
    m_pUpdates->hide();
    // Stays disabled until the owner calls setOnlineUpdateEnabled(true).
    m_pUrlUpdates->setEnabled(false);
    retranslate();
}

ControlUpdateLogDlg::~ControlUpdateLogDlg() = default;

// Runs at the end of the constructor and again on each language change. It sets captions only,
// leaving the notes and the text of m_pTip as they are.
void ControlUpdateLogDlg::retranslate()
{
    setWindowTitle(tr("Dialog"));
    m_pTitle->setTitle(tr("Update Log"));
    m_pStartUp->setText(tr("Check Updates on Start up"));
    m_pController->setText(tr("Controller"));
    m_pFirmware->setText(tr("Firmware"));
    m_pDownload->setText(tr("Download"));
    m_pUpdates->setText(tr("Updates"));
    m_pUrlUpdates->setText(tr("Online Update"));
    m_pClose->setText(tr("Close"));
}

void ControlUpdateLogDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void ControlUpdateLogDlg::clearNotes()
{
    m_pNotes->clear();
}

// Each call starts a new paragraph, so two appended texts never share a line.
void ControlUpdateLogDlg::appendNotes(const QString &text)
{
    m_pNotes->appendPlainText(text);
}

// Meant for use after the notes are filled. textCursor returns a copy, so the moved cursor must be
// set again; doing so scrolls the view to it and drops any selection.
void ControlUpdateLogDlg::scrollNotesToTop()
{
    QTextCursor cursor = m_pNotes->textCursor();
    cursor.setPosition(0);
    m_pNotes->setTextCursor(cursor);
}

QString ControlUpdateLogDlg::notes() const
{
    return m_pNotes->toPlainText();
}

// Changes only whether the button reacts to clicks; whether it is shown is a separate state.
void ControlUpdateLogDlg::setDownloadEnabled(bool enabled)
{
    m_pDownload->setEnabled(enabled);
}

void ControlUpdateLogDlg::setUpdatesEnabled(bool enabled)
{
    m_pUpdates->setEnabled(enabled);
}

void ControlUpdateLogDlg::setOnlineUpdateEnabled(bool enabled)
{
    m_pUrlUpdates->setEnabled(enabled);
}

// Gives the effective state, so it is also false while the whole dialog is disabled.
bool ControlUpdateLogDlg::isOnlineUpdateEnabled() const
{
    return m_pUrlUpdates->isEnabled();
}

void ControlUpdateLogDlg::setCheckOnStartUp(int value)
{
    // Any value other than 0 means checked, so 1 gives Qt::Checked and not the partial state of
    // the same number. If this changes the state, sigCheckUpdateStartUp is emitted just as for a
    // click.
    m_pStartUp->setCheckState(value != 0 ? Qt::Checked : Qt::Unchecked);
}

void ControlUpdateLogDlg::sltCloseWindow()
{
    // Emitted before the dialog closes, and only on this path from the title widget; the Close
    // button closes without it.
    emit sigClosed();
    close();
}

void ControlUpdateLogDlg::on_pushButton_UpdateLog_Close_clicked()
{
    close();
}

// Like the two slots below, this only passes the click on. The dialog stays open and the receiver
// decides what happens.
void ControlUpdateLogDlg::on_pushButton_UpdateLog_Updates_clicked()
{
    emit sigSelectDownloadFirmware();
}

void ControlUpdateLogDlg::on_pushButton_UpdateLog_Download_clicked()
{
    emit sigOpenDownloadPage();
}

void ControlUpdateLogDlg::on_pushButton_UpdateLog_UrlUpdates_clicked()
{
    emit sigUpdateURL();
}

void ControlUpdateLogDlg::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_bDragging = true;
        // Keeps the distance from the window's corner to the cursor. A press at (700, 350) on a
        // window at (650, 330) stores (50, 20), and moving the cursor to (710, 360) then puts the
        // window at (660, 340).
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        event->accept();
    }
    QDialog::mousePressEvent(event);
}

void ControlUpdateLogDlg::mouseMoveEvent(QMouseEvent *event)
{
    // The flag shows that the press began in this dialog. The button test ends the movement even
    // if the release was never delivered; it uses buttons() because button() is empty for move
    // events.
    if (m_bDragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
    }
    QDialog::mouseMoveEvent(event);
}

void ControlUpdateLogDlg::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Only the left button ends a drag; releasing another one during it changes nothing.
        m_bDragging = false;
        event->accept();
    }
    QDialog::mouseReleaseEvent(event);
}
