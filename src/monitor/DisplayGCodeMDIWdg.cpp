/*
 * Shows the loaded program page by page on one tab and a command console on the other, and checks
 * console lines before they go to the machine. A typed line passes a text check and then a motion
 * check against the tracked modes, positions and limits, and the tracked state moves on once the
 * line is sent. Machine replies and status reports feed the same checker, and an idle machine is
 * queried for what is still unknown. The controller's count of sent lines ties this together: a
 * count that grew elsewhere makes the tracked state void, so the code that sends here takes the
 * new count afterwards.
 */
#include "DisplayGCodeMDIWdg.h"

#include <jobui/MdiCommand.h>
#include <machine/CNCStatus.h>
#include <machine/CNCStateManager.h>
#include <machine/session/MachineController.h>
#include <machine/session/SafetyManager.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTime>
#include <QTimer>

#include <cmath>
#include <QVBoxLayout>

namespace {

// The MdiLogType of errors.
constexpr int kErrorKind = 2;

// Kind is the integer value of MdiLogType. A kind outside 0 to 2 keeps the default text format.
QTextCharFormat formatOf(int kind)
{
    QTextCharFormat format;
    if (kind == 0) {
        format.setForeground(QColor(80, 80, 80));
    } else if (kind == 1) {
        format.setForeground(QColor(23, 119, 252));
    } else if (kind == 2) {
        format.setForeground(QColor(250, 105, 102));
        format.setFontWeight(75);
    }
    return format;
}

// The console-line check as a refusal index; -1 for an empty line.
int mdiCheck(const QString &typed, QString *line)
{
    // Results other than Empty keep their enum value, because refusalText uses it as an index into
    // its table.
    const jobui::MdiCheck check = jobui::checkMdiLine(typed, line);
    return check == jobui::MdiCheck::Empty ? -1 : int(check);
}

} // namespace

// The form has to be built first, since the calls after it use its widgets. buildForm leaves the
// G-code tab in front, and the last call turns to the console.
DisplayGCodeMDIWdg::DisplayGCodeMDIWdg(QWidget *parent)
    : QWidget(parent), m_timeText([] { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); })
{
    buildForm();
    retranslate();
    showPage();
    on_pushButton_MDI_clicked();
}

DisplayGCodeMDIWdg::~DisplayGCodeMDIWdg() = default;

// Builds both tabs and connects their buttons. The texts that get translated are left to
// retranslate, so a language change needs no second build.
void DisplayGCodeMDIWdg::buildForm()
{
    setObjectName(QStringLiteral("DisplayGCodeMDIWdg"));
    setMinimumSize(100, 100);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(2, 0, 2, 0);

    auto *tabBar = new QWidget(this);
    tabBar->setObjectName(QStringLiteral("wgtTabBar"));
    auto *tabs = new QHBoxLayout(tabBar);
    tabs->setSpacing(0);
    tabs->setContentsMargins(10, 0, 2, 0);
    const auto tabButton = [&](const char *name) {
        auto *button = new QPushButton(tabBar);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        // Exclusive among buttons of the same parent, so both tab buttons have to stay children of
        // tabBar.
        button->setAutoExclusive(true);
        button->setMinimumHeight(32);
        tabs->addWidget(button);
        return button;
    };
    pushButton_GCode = tabButton("pushButton_GCode");
    pushButton_MDI = tabButton("pushButton_MDI");
    tabs->addStretch();
    layout->addWidget(tabBar);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    layout->addWidget(stackedWidget, 1);

    auto *page = new QWidget(stackedWidget);
    page->setObjectName(QStringLiteral("page"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    plainTextEdit_GCode = new QPlainTextEdit(page);
    plainTextEdit_GCode->setObjectName(QStringLiteral("plainTextEdit_GCode"));
    plainTextEdit_GCode->setReadOnly(true);
    plainTextEdit_GCode->setMinimumHeight(100);
    plainTextEdit_GCode->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pageLayout->addWidget(plainTextEdit_GCode, 1);
    auto *separator = new QLabel(page);
    separator->setObjectName(QStringLiteral("label_line"));
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("background-color: rgb(229, 231, 233);"));
    pageLayout->addWidget(separator);
    auto *paging = new QWidget(page);
    paging->setObjectName(QStringLiteral("widget_2"));
    auto *pagingLayout = new QHBoxLayout(paging);
    pagingLayout->setSpacing(20);
    const auto pageButton = [&](const char *name, const char *arrow) {
        auto *button = new QPushButton(QLatin1String(arrow), paging);
        button->setObjectName(QLatin1String(name));
        button->setFixedWidth(24);
        button->setMinimumSize(24, 24);
        return button;
    };
    pagingLayout->addStretch();
    pushButton_HomePage = pageButton("pushButton_HomePage", "|<");
    pushButton_PrePage = pageButton("pushButton_PrePage", "<");
    label_NumberPage = new QLabel(QStringLiteral("0/0"), paging);
    label_NumberPage->setObjectName(QStringLiteral("label_NumberPage"));
    pushButton_NextPage = pageButton("pushButton_NextPage", ">");
    pushButton_EndPage = pageButton("pushButton_EndPage", ">|");
    for (QWidget *w : {static_cast<QWidget *>(pushButton_HomePage), static_cast<QWidget *>(pushButton_PrePage),
                       static_cast<QWidget *>(label_NumberPage), static_cast<QWidget *>(pushButton_NextPage),
                       static_cast<QWidget *>(pushButton_EndPage)})
        pagingLayout->addWidget(w);
    pagingLayout->addStretch();
    pageLayout->addWidget(paging);
    // Added first, so this page has index 0 and the console page index 1. The tab handlers select
    // pages by these numbers.
    stackedWidget->addWidget(page);

    auto *page2 = new QWidget(stackedWidget);
    page2->setObjectName(QStringLiteral("page_2"));
    auto *page2Layout = new QVBoxLayout(page2);
    page2Layout->setContentsMargins(0, 0, 0, 0);
    plainTextEdit_MDI = new QPlainTextEdit(page2);
    plainTextEdit_MDI->setObjectName(QStringLiteral("plainTextEdit_MDI"));
    plainTextEdit_MDI->setMinimumHeight(100);
    plainTextEdit_MDI->setReadOnly(true);
    plainTextEdit_MDI->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    plainTextEdit_MDI->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    plainTextEdit_MDI->setWordWrapMode(QTextOption::WrapAnywhere);
    plainTextEdit_MDI->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The same cap as for m_console, so the edit drops its oldest blocks in step with the stored
    // lines.
    plainTextEdit_MDI->setMaximumBlockCount(kMaxConsoleLines);
    // Mouse events of a scrolling text edit arrive at its viewport, so the double-click filter is
    // set there and not on the edit.
    plainTextEdit_MDI->viewport()->installEventFilter(this);
    page2Layout->addWidget(plainTextEdit_MDI, 1);
    auto *separator2 = new QLabel(page2);
    separator2->setObjectName(QStringLiteral("label_line_2"));
    separator2->setFixedHeight(1);
    page2Layout->addWidget(separator2);
    auto *entry = new QWidget(page2);
    entry->setObjectName(QStringLiteral("widget_5"));
    auto *entryLayout = new QHBoxLayout(entry);
    entryLayout->setSpacing(8);
    entryLayout->setContentsMargins(12, 4, 0, 4);
    lineEdit_MDI_EnterCmd = new QLineEdit(entry);
    lineEdit_MDI_EnterCmd->setObjectName(QStringLiteral("lineEdit_MDI_EnterCmd"));
    lineEdit_MDI_EnterCmd->setMinimumHeight(32);
    lineEdit_MDI_EnterCmd->setMaxLength(jobui::kMaxMdiLineLength);
    btnTxtMain_MDI_Send = new QPushButton(entry);
    btnTxtMain_MDI_Send->setObjectName(QStringLiteral("btnTxtMain_MDI_Send"));
    btnTxtMain_MDI_Send->setMinimumSize(72, 32);
    entryLayout->addWidget(lineEdit_MDI_EnterCmd, 1);
    entryLayout->addWidget(btnTxtMain_MDI_Send);
    page2Layout->addWidget(entry);
    stackedWidget->addWidget(page2);

    pushButton_GCode->setChecked(true);
    stackedWidget->setCurrentIndex(0);
    connect(pushButton_GCode, &QPushButton::clicked, this, &DisplayGCodeMDIWdg::on_pushButton_GCode_clicked);
    connect(pushButton_MDI, &QPushButton::clicked, this, &DisplayGCodeMDIWdg::on_pushButton_MDI_clicked);
    connect(pushButton_HomePage, &QPushButton::clicked, this, &DisplayGCodeMDIWdg::on_pushButton_HomePage_clicked);
    connect(pushButton_PrePage, &QPushButton::clicked, this, &DisplayGCodeMDIWdg::on_pushButton_PrePage_clicked);
    connect(pushButton_NextPage, &QPushButton::clicked, this, &DisplayGCodeMDIWdg::on_pushButton_NextPage_clicked);
    connect(pushButton_EndPage, &QPushButton::clicked, this, &DisplayGCodeMDIWdg::on_pushButton_EndPage_clicked);
    connect(btnTxtMain_MDI_Send, &QPushButton::clicked, this, &DisplayGCodeMDIWdg::on_btnTxtMain_MDI_Send_clicked);
    connect(lineEdit_MDI_EnterCmd, &QLineEdit::returnPressed, this, &DisplayGCodeMDIWdg::on_btnTxtMain_MDI_Send_clicked);
}

void DisplayGCodeMDIWdg::retranslate()
{
    pushButton_GCode->setText(tr("G-Code"));
    pushButton_MDI->setText(tr("MDI"));
    lineEdit_MDI_EnterCmd->setPlaceholderText(tr("  Enter Command..."));
    btnTxtMain_MDI_Send->setText(tr("Send"));
}

void DisplayGCodeMDIWdg::changeEvent(QEvent *event)
{
    // Console lines already stored keep the language they were written in; labels, placeholder and
    // later messages change.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Moves the widget from one controller to another; null detaches it. The old connections go first,
// so lines from the former machine no longer reach this console.
void DisplayGCodeMDIWdg::setMachineController(MachineController *controller)
{
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    m_checker.reset();
    // Starts from the controller's present count, so lines sent before now are not taken for new
    // ones from elsewhere.
    m_linesSeen = controller ? controller->linesSent() : 0;
    if (!controller)
        return;
    connect(controller, &MachineController::sigAppendMdiLog, this, &DisplayGCodeMDIWdg::onMachineLine);
    connect(controller, &MachineController::sigStatusDataReceived, this, &DisplayGCodeMDIWdg::onMachineStatus);
    // Runs both when a link opens and when it closes: the tracked modes belong to one session,
    // replies still owed will not come, and a machine that could not answer before may be asked
    // again.
    const auto newSession = [this] {
        m_checker.reset();
        m_ownReplies = 0;
        m_askNot = false;
    };
    connect(controller, &MachineController::connected, this, newSession);
    connect(controller, &MachineController::disconnected, this, newSession);
}

// Sorts what the machine says: an error voids the tracked state or stops the querying, bracketed
// replies feed the checker, answers to the widget's own queries stay hidden, and the rest is
// shown.
void DisplayGCodeMDIWdg::onMachineLine(const QString &text, MdiLogType kind)
{
    // An error that comes while own replies are owed is taken as the answer to a query. The count
    // goes to zero, so a later "ok" belongs to the user again and is shown.
    if (kind == MdiLogType::Error && m_ownReplies > 0) {
        // A machine that cannot answer the queries is not asked again in this session.
        m_ownReplies = 0;
        m_askNot = true;
        appendConsoleLine(text, kind);
        return;
    }
    // A line the machine refused leaves it in modes other than the ones followed here.
    if (kind == MdiLogType::Error)
        m_checker.forget();
    const QString line = text.trimmed();
    const bool bracketed = line.startsWith(QLatin1Char('['));
    // A reply describes the machine as it was when asked. If the tracked state has moved to
    // another generation since, the reply is out of date and is kept from the checker.
    if (kind == MdiLogType::Information && bracketed && m_askedAt == m_checker.generation())
        m_checker.onModalReply(line.toStdString(), CNCStateManager::instance().reportScale());
    if (m_ownReplies > 0 && kind == MdiLogType::Information
        && (bracketed || line.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0)) {
        // Bracketed lines are the body of an answer and "ok" is its end, so just the "ok" counts
        // down. With both queries out the count is 2: the first "ok" makes it 1, the second 0, and
        // the next one is shown in the console.
        if (!bracketed)
            --m_ownReplies;
        return;
    }
    appendConsoleLine(text, kind);
}

// Queries the machine for modes and offsets the checker does not know. Nothing is sent while
// sending is disabled, while earlier answers are owed, after the machine refused a query, or when
// this generation has been asked about already; without that last test each idle report would send
// the queries again.
void DisplayGCodeMDIWdg::askMachine()
{
    if (!m_controller || !m_controller->canPoll() || m_controller->isInitializing() || !sendEnabled()
        || m_askNot || m_ownReplies > 0 || m_askedAt == m_checker.generation() || !m_checker.anyUnknown())
        return;
    // Answered in order after every line sent before: they describe the state tracked now.
    m_askedAt = m_checker.generation();
    for (const char *query : {"$G", "$#"}) {
        // Just the queries that went out are counted, as the others bring no "ok" that could lower
        // the count.
        if (m_controller->sendCommand(QString::fromLatin1(query), true))
            ++m_ownReplies;
    }
    // The queries raised the controller's count themselves. Taking it over here keeps
    // noticeOtherLines from treating them as foreign and forgetting the state they ask about.
    m_linesSeen = m_controller->linesSent();
}

// The pointer leads into the checker's own state, so what it shows changes with later lines and
// reports. Read it at once rather than keep it.
const MdiLineChecker::Modal *DisplayGCodeMDIWdg::consoleModes()
{
    // Lines sent since from elsewhere leave the modes unknown.
    noticeOtherLines();
    return &m_checker.state().modal;
}

// Compares the controller's count with the one last seen here. With 12 seen and 14 sent, two lines
// came from elsewhere, and since their effect on the modes was not followed, the tracked state is
// forgotten.
void DisplayGCodeMDIWdg::noticeOtherLines()
{
    const quint64 sent = m_controller ? m_controller->linesSent() : 0;
    if (sent != m_linesSeen)
        m_checker.forget();
    m_linesSeen = sent;
}

void DisplayGCodeMDIWdg::onMachineStatus(const CNCStatus &status)
{
    // Has to come before the report is handed over: forgetting afterwards would throw away what
    // this very report tells.
    noticeOtherLines();
    MdiLineChecker::Report report;
    report.idle = status.state == CNCState::Idle;
    // The axis order is X, Y, Z, A, in both arrays.
    report.machine = {status.machinePos.x, status.machinePos.y, status.machinePos.z, status.machinePos.a};
    report.work = {status.workPos.x, status.workPos.y, status.workPos.z, status.workPos.a};
    m_checker.onReport(report);
    // Runs after onReport, so the machine is not queried for something the report has just
    // settled.
    if (report.idle)
        askMachine();
}

// Chooses a tab from code: 1 is the console, any other value the G-code. setChecked does not emit
// clicked, so the handler is called by hand.
void DisplayGCodeMDIWdg::showTab(int tab)
{
    if (tab == 1) {
        pushButton_MDI->setChecked(true);
        // With the console already in front, a later redraw is enough to bring it to its end.
        if (gcodeTabShown())
            on_pushButton_MDI_clicked();
        else
            scheduleConsoleRedraw();
        return;
    }
    pushButton_GCode->setChecked(true);
    if (!gcodeTabShown())
        on_pushButton_GCode_clicked();
}

// The button's enabled state is the sole store of this permission: sendEnabled reads it for
// askMachine, and the send handler tests it as well.
void DisplayGCodeMDIWdg::setSendEnabled(bool enabled)
{
    btnTxtMain_MDI_Send->setEnabled(enabled);
}

bool DisplayGCodeMDIWdg::sendEnabled() const
{
    // Also false while a parent widget is disabled, so disabling the whole panel stops both typed
    // lines and queries.
    return btnTxtMain_MDI_Send->isEnabled();
}

void DisplayGCodeMDIWdg::on_pushButton_GCode_clicked()
{
    pushButton_GCode->setChecked(true);
    stackedWidget->setCurrentIndex(0);
    // Empties just the view. The lines stay in m_console, from which the other tab is filled
    // again.
    plainTextEdit_MDI->clear();
    showPage();
}

void DisplayGCodeMDIWdg::on_pushButton_MDI_clicked()
{
    pushButton_MDI->setChecked(true);
    stackedWidget->setCurrentIndex(1);
    redrawConsole();
    scheduleConsoleRedraw();
}

void DisplayGCodeMDIWdg::scheduleConsoleRedraw()
{
    // Once more when the tab has its size, so the console scrolls to its true end.
    QTimer::singleShot(0, this, [this] {
        // The user may have changed tabs before the timer fires, so the tab is asked for again.
        // The timer is tied to this widget and does not fire after its destruction.
        if (!gcodeTabShown())
            redrawConsole();
    });
}

void DisplayGCodeMDIWdg::appendConsoleLine(const QString &text, MdiLogType kind)
{
    addConsoleLine(text, int(kind));
}

// Stores the line whichever tab is in front, but draws it just when the console shows; otherwise
// redrawConsole catches up when the tab is opened.
void DisplayGCodeMDIWdg::addConsoleLine(const QString &text, int kind)
{
    ConsoleLine line;
    // Gives for example "[12:30:05] G0 X10". The double-click handler looks for the "] " to cut
    // the time off again, so the two must change together.
    line.text = QLatin1Char('[') + m_timeText() + QStringLiteral("] ") + text;
    // The stored text has to end in a line break, because insertConsoleLine cuts the last
    // character off without looking at it.
    if (!line.text.endsWith(QLatin1Char('\n')))
        line.text += QLatin1Char('\n');
    line.kind = kind;
    m_console.push_back(line);
    // Drops the oldest lines. The view keeps the same limit by itself, so nothing has to be
    // removed there.
    if (m_console.size() > std::size_t(kMaxConsoleLines))
        m_console.erase(m_console.begin(), m_console.begin() + (m_console.size() - kMaxConsoleLines));
    if (!gcodeTabShown())
        insertConsoleLine(line);
}

// Adds one stored line at the end of the view and scrolls down to it. The text cursor moves along,
// so a selection made by the user is lost when a new line arrives.
void DisplayGCodeMDIWdg::insertConsoleLine(const ConsoleLine &line)
{
    QTextCursor cursor(plainTextEdit_MDI->document());
    cursor.movePosition(QTextCursor::End);
    // The edit holds one block per line: the record's own line break ends it.
    QString text = line.text;
    text.chop(1);
    // An empty document already has one block, which takes the first line. A new block there would
    // leave a blank line at the top.
    if (!plainTextEdit_MDI->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text, formatOf(line.kind));
    plainTextEdit_MDI->setTextCursor(cursor);
    plainTextEdit_MDI->ensureCursorVisible();
    plainTextEdit_MDI->verticalScrollBar()->setValue(plainTextEdit_MDI->verticalScrollBar()->maximum());
}

void DisplayGCodeMDIWdg::redrawConsole()
{
    // Painting is held back until all lines are in, otherwise the view could flicker and repaint
    // for line after line.
    plainTextEdit_MDI->setUpdatesEnabled(false);
    plainTextEdit_MDI->clear();
    // Works on a copy, so the loop stays valid should m_console change during the redraw.
    const std::vector<ConsoleLine> snapshot = m_console;
    for (const ConsoleLine &line : snapshot)
        insertConsoleLine(line);
    plainTextEdit_MDI->setUpdatesEnabled(true);
}

QString DisplayGCodeMDIWdg::refusalText(int check)
{
    // In jobui::MdiCheck order.
    static const char *const texts[] = {
        nullptr,
        nullptr,
        QT_TR_NOOP("The command is too long."),
        QT_TR_NOOP("The command holds a line break or a control character."),
        QT_TR_NOOP("The command holds characters the machine does not read."),
    };
    // Empty text means there is nothing to refuse, and the send handler lets such a line go on. A
    // new MdiCheck value therefore needs its text at its own index here.
    if (check < 0 || check >= int(sizeof texts / sizeof texts[0]) || !texts[check])
        return QString();
    return tr(texts[check]);
}

// Takes a typed line through the text check, the motion check and the sending, in that order. A
// refusal ends it with a console message, and the input field is emptied once the line has passed
// the checks or there is no connection.
void DisplayGCodeMDIWdg::on_btnTxtMain_MDI_Send_clicked()
{
    // Return takes the same gate as the button: the panel disables Send where commands
    // must not reach the machine.
    if (!m_controller || !btnTxtMain_MDI_Send->isEnabled())
        return;
    const QString typed = lineEdit_MDI_EnterCmd->text();
    if (typed.trimmed().isEmpty())
        return;
    // Handled here and not sent to the machine. It empties both the stored lines and the view, as
    // clearing the view alone would bring the lines back at the next redraw.
    if (typed.trimmed().compare(QLatin1String("clear"), Qt::CaseInsensitive) == 0) {
        lineEdit_MDI_EnterCmd->clear();
        m_console.clear();
        plainTextEdit_MDI->clear();
        return;
    }
    QString line;
    const int check = mdiCheck(typed, &line);
    if (check < 0)
        return;
    m_refusal = refusalText(check);
    if (!m_refusal.isEmpty()) {
        // The typed text stays, so the user can mend it.
        addConsoleLine(m_refusal, kErrorKind);
        return;
    }
    // Holds the state the machine will have after this line. It stays apart from the tracked state
    // until the line has really been sent.
    MdiLineChecker::State next;
    // Without a connection nothing will be sent, so the motion check is left out and the message
    // about the connection follows below.
    if (m_controller->isConnected()) {
        m_refusal = motionRefusal(line, &next);
        if (!m_refusal.isEmpty()) {
            addConsoleLine(m_refusal, kErrorKind);
            return;
        }
    }
    lineEdit_MDI_EnterCmd->clear();
    if (!m_controller->isConnected()) {
        addConsoleLine(tr("Not connected to machine!"), kErrorKind);
        return;
    }
    if (m_controller->sendCommand(line, false)) {
        // Accepted just after a successful send; otherwise the checker would follow a move or mode
        // change that the machine never received.
        m_checker.accept(next);
        // The user's own query is answered for the state tracked now, as the console's are.
        const QString asked = line.trimmed().toUpper();
        // The generation is read after accept, which may have changed it. m_ownReplies is left
        // alone, so these answers reach the checker and still appear in the console for the user.
        if (asked == QLatin1String("$G") || asked == QLatin1String("$#"))
            m_askedAt = m_checker.generation();
    }
    // Takes this line into the count seen, so the next report does not mistake it for one from
    // elsewhere and forget the state just accepted.
    m_linesSeen = m_controller->linesSent();
}

// Returns the reason not to send the line, or an empty text when it may go. On acceptance the
// state after the line is in next.
QString DisplayGCodeMDIWdg::motionRefusal(const QString &line, MdiLineChecker::State *next)
{
    // The same travel and rules the panel holds its own moves to.
    noticeOtherLines();
    // Fetched for each line, so a changed travel or feed limit counts at once. Without a safety
    // manager the default limits apply.
    MdiLineChecker::Limits limits;
    if (const SafetyManager *safety = m_controller ? m_controller->safetyManager() : nullptr)
        limits = safety->lineLimits();
    // Set before the check, which judges by them, and before verdictText, which reads the same
    // limits back for its numbers.
    m_checker.setLimits(limits);
    return verdictText(m_checker.check(line.toStdString(), next));
}

// Turns a verdict into a message for the user. Empty text stands for consent, so each refusing
// verdict must return words of its own; one left out of the switch would end in the empty text and
// the line would be sent.
QString DisplayGCodeMDIWdg::verdictText(const MdiLineChecker::Result &result) const
{
    using V = MdiLineChecker::Verdict;
    const QString axis = QString(QLatin1Char(result.axis));
    const QString word = QString::fromStdString(result.word);
    const MdiLineChecker::Limits &limits = m_checker.limits();
    switch (result.verdict) {
    case V::Accepted:
        return QString();
    case V::Malformed:
        return tr("The command cannot be read as G-code near \"%1\".").arg(word);
    case V::UnknownWord:
        return tr("\"%1\" cannot be checked here, so the command is not sent.").arg(word);
    case V::Programming:
        return tr("Parameters, expressions and subroutines cannot be checked, so the command is not sent.");
    case V::DuplicateWord:
        return tr("\"%1\" is given twice in the command.").arg(word);
    case V::ModalConflict:
        return tr("The command holds words that cannot go together (%1).").arg(word);
    case V::NumberOutOfRange:
        return tr("The number in \"%1\" is out of range.").arg(word);
    case V::OutsideTravel:
    case V::NoTravel:
        return limitText(result.verdict, limits, result.axis);
    // The modes are unknown, and at least one way to read the line leaves the travel. The message
    // names the words that would settle the reading.
    case V::OutsideTravelInSomeReading:
        // Both unknown has to be tested first, as the units case below would also match and would
        // ask for G20 or G21 alone.
        if (result.distanceUnknown && result.unitsUnknown)
            return tr("Read in one of the possible modes, the move leaves the machine's travel on "
                      "%1: add G90 or G91 and G20 or G21 to the command.")
                .arg(axis);
        // For example X10 is 10 mm or, in inches, 254 mm: on a travel of 200 mm from the origin it
        // fits in the first reading and fails in the second.
        if (result.unitsUnknown)
            return (result.failsInInch
                        ? tr("The machine's units are not known, and read in inches the move leaves "
                             "the machine's travel on %1: add G20 or G21 to the command.")
                        : tr("The machine's units are not known, and read in millimetres the move "
                             "leaves the machine's travel on %1: add G20 or G21 to the command."))
                .arg(axis);
        // Reached with the units known and the distance mode open. Standing at X90, the word X20
        // ends at 20 as an absolute move and at 110 as a relative one, which is too far on a
        // travel that ends at 100.
        return (result.failsRelative
                    ? tr("The machine's distance mode is not known, and as a relative move (G91) "
                         "the move leaves the machine's travel on %1: add G90 or G91 to the command.")
                    : tr("The machine's distance mode is not known, and as an absolute move (G90) "
                         "the move leaves the machine's travel on %1: add G90 or G91 to the command."))
            .arg(axis);
    case V::PositionUnknown:
        return tr("The machine has not reported where it stands since the last command, so the "
                  "move cannot be checked: send it again in a moment.");
    case V::OffsetUnknown:
        return tr("The work offset on %1 is not known until the machine reports it, so the move "
                  "cannot be checked yet: send it again in a moment.")
            .arg(axis);
    case V::FeedOutOfRange:
    case V::SpindleOutOfRange:
    case V::ToolOutOfRange:
        return limitText(result.verdict, limits, result.axis);
    case V::FeedMissing:
        return tr("A jog needs its feed (F).");
    case V::StoredPositionUnknown:
        return tr("The position %1 goes to is not known here, so the move cannot be checked.").arg(word);
    case V::ArcInvalid:
        return tr("No arc runs through these words, so the move cannot be checked.");
    case V::PlaneUnknown:
        return tr("The arc plane is not known: add G17, G18 or G19 to the command.");
    case V::MotionModeUnknown:
        return tr("The motion mode is not known: add G0 or G1 to the command.");
    case V::EmergencyStop:
        return tr("The emergency stop holds every move.");
    case V::SettingChange:
        return tr("Machine settings are not changed from the console.");
    }
    return QString();
}

// Words the refusals that quote a limit or name an axis. The program check before a run uses it
// too, so both places tell the user the same. The axis matters for the two travel verdicts alone,
// and a verdict not listed gives an empty text.
QString DisplayGCodeMDIWdg::limitText(MdiLineChecker::Verdict verdict, const MdiLineChecker::Limits &limits,
                                      char axis)
{
    using V = MdiLineChecker::Verdict;
    switch (verdict) {
    case V::OutsideTravel:
        return tr("The move leaves the machine's travel on %1.").arg(QLatin1Char(axis));
    case V::NoTravel:
        return tr("The machine's travel on %1 is not known, so the move cannot be checked.").arg(QLatin1Char(axis));
    case V::FeedOutOfRange:
        return tr("The feed must lie above 0 and at most %1 mm/min.").arg(limits.maxFeed);
    case V::SpindleOutOfRange:
        return tr("The spindle speed must lie between 0 and %1.").arg(limits.maxSpindle);
    case V::ToolOutOfRange:
        return tr("The tool number must be a whole number from 0 to %1.").arg(limits.maxTool);
    default:
        return QString();
    }
}

// A double click on a console line copies it into the input field without its time, ready to be
// changed or sent again. It is not sent from here.
bool DisplayGCodeMDIWdg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == plainTextEdit_MDI->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        QTextCursor cursor = plainTextEdit_MDI->cursorForPosition(mouse->pos());
        // Selects the whole block, which is one stored line even where it wraps over several rows
        // on the screen.
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        plainTextEdit_MDI->setTextCursor(cursor);
        QString text = cursor.selectedText().trimmed();
        // In "[12:30:05] G0 X10" the mark is found at index 9, so the text from index 11 on is
        // kept: "G0 X10". The first match is used, so a later "] " in the line stays part of it.
        const int stamp = text.indexOf(QStringLiteral("] "));
        if (stamp >= 0)
            text = text.mid(stamp + 2).trimmed();
        if (!text.isEmpty()) {
            lineEdit_MDI_EnterCmd->setText(text);
            lineEdit_MDI_EnterCmd->setFocus();
        }
        // Ends the event here; passed on, it would let the edit replace the line selection with
        // that of a single word.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
