#pragma once

#include "MonitorViews.h"

#include <machine/ConnectionManager.h>
#include <machine/session/MdiLineChecker.h>

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class MachineController;
struct CNCStatus;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QFile;
class QIODevice;
class QTemporaryFile;

// The G-code and MDI box of the monitor panel. The G-code tab shows the loaded program a page
// of linesPerPage lines at a time and marks the line the machine runs; the MDI tab is a
// console: a typed line goes to the machine after the console-line check and the check of its
// motion with the modal state the console's lines set (MdiLineChecker), and the
// controller's log lines are listed with time stamps and colours. The program is not held in
// memory; the start of every page is indexed when it loads, so a page show reads one page.
// GUI thread only.
class DisplayGCodeMDIWdg : public QWidget, public MonitorGCodeView
{
    Q_OBJECT

public:
    static constexpr int linesPerPage = 1000;
    static constexpr int kMaxConsoleLines = 1000;
    static constexpr int kHeadLines = 100;

    explicit DisplayGCodeMDIWdg(QWidget *parent = nullptr);
    ~DisplayGCodeMDIWdg() override;

    // Not owned; its log lines fill the console.
    void setMachineController(MachineController *controller);
    bool loadFilePath(const QString &path);
    bool loadFile(const QFile &file);
    // Only the path changes: line count, pages and mark stay, and the next page show reads
    // the new file with them.
    void setFilePath(const QString &path);
    // Program text held in memory, shown as a loaded file: written to a temporary file of
    // this view's own (the user's alone, removed with the view). False when it cannot be
    // written; the program shown stays.
    bool loadGCodeText(const QString &text);
    // Appends to the loaded file and counts its lines again; page and mark stay. False
    // without a loaded file or when the write fails.
    bool appendGCodeText(const QString &text);
    // Plain text in the console instead of its records, line by line without time stamps
    // or colours; the next redraw of the console shows the records again.
    void setConsoleText(const QString &text);
    bool loadConsoleText(QIODevice &device);
    void clearGCode();
    // Marks the line with that number from 1; outside 1..lineCount() nothing changes.
    void setCurrentLine(int line) override;
    // 1 the MDI tab, anything else the G-code tab.
    void showTab(int tab) override;
    // The panel's rule for commands (connected, Idle, no job). Return obeys it as Send does.
    void setSendEnabled(bool enabled) override;
    bool sendEnabled() const;
    // Number from 1 of the first line whose first G word outside comments is G0..G3; 0 for
    // none. Setup words (G10, G20, G21, G28, ...) are not motion.
    int firstMotionLine() const { return m_firstMotionLine; }
    const QStringList &headLines() const { return m_headLines; }
    int lineCount() const { return m_lineCount; }
    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_currentPage; }
    QString filePath() const { return m_filePath; }
    // The console records, oldest first, with their MdiLogType kinds.
    struct ConsoleLine
    {
        QString text;
        int kind = 1;
    };
    const std::vector<ConsoleLine> &consoleLines() const { return m_console; }

    // MonitorGCodeView
    QWidget *widget() override { return this; }
    void showProgram(const QString &path) override { loadFilePath(path); }
    void clearProgram() override { clearGCode(); }
    const MdiLineChecker::Modal *consoleModes() override;
    // The reason the last typed line was refused; empty when it was sent.
    QString lastRefusal() const { return m_refusal; }
    const MdiLineChecker &lineChecker() const { return m_checker; }
    // Why a move on that axis, a feed, a spindle speed or a tool number breaks the machine's
    // limits; empty for other verdicts. The panel's run check and tool choice name the same
    // limits with it.
    static QString limitText(MdiLineChecker::Verdict verdict, const MdiLineChecker::Limits &limits,
                             char axis = 0);

    // Clock of the console's time stamps; replaceable for tests.
    using TimeText = std::function<QString()>;
    void setTimeText(TimeText text) { m_timeText = std::move(text); }

public slots:
    void appendConsoleLine(const QString &text, MdiLogType kind);
    void on_pushButton_HomePage_clicked();
    void on_pushButton_PrePage_clicked();
    void on_pushButton_NextPage_clicked();
    void on_pushButton_EndPage_clicked();
    void on_pushButton_GCode_clicked();
    void on_pushButton_MDI_clicked();
    void on_btnTxtMain_MDI_Send_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildForm();
    static QString refusalText(int check);
    // Why the line may not go to the machine, with the modal state in force; empty when it may.
    QString motionRefusal(const QString &line, MdiLineChecker::State *next);
    QString verdictText(const MdiLineChecker::Result &result) const;
    void onMachineStatus(const CNCStatus &status);
    // The machine's lines: errors make the modes unknown, answers to "$G" and "$#" make them
    // known, the answers to the console's own queries stay out of the console.
    void onMachineLine(const QString &text, MdiLogType kind);
    // Asks the idle machine for its modes and offsets when the check lacks some of them.
    void askMachine();
    // Lines of others went out since the console last looked: their modes are not known.
    void noticeOtherLines();
    void retranslate();
    void indexFile();
    void showPage();
    void redrawConsole();
    void insertConsoleLine(const ConsoleLine &line);
    void addConsoleLine(const QString &text, int kind);
    bool gcodeTabShown() const;
    // Puts the file at the first line of the current page.
    bool seekToPage(QFile &file);
    void scheduleConsoleRedraw();

    QPointer<MachineController> m_controller;
    QString m_filePath;
    int m_currentPage = 0;
    int m_pageCount = 0;
    int m_lineCount = 0;
    int m_currentLine = -1;
    int m_firstMotionLine = 0;
    QStringList m_headLines;
    // Byte offset of the first line of each page.
    std::vector<qint64> m_pageOffsets;
    std::unique_ptr<QTemporaryFile> m_textFile;
    std::vector<ConsoleLine> m_console;
    QString m_refusal;
    TimeText m_timeText;
    MdiLineChecker m_checker;
    quint64 m_linesSeen = 0;
    // The check's generation when "$G" and "$#" last went out; answers count only for it.
    std::uint64_t m_askedAt = ~std::uint64_t(0);
    // Replies to the console's own queries still to come, each ended by "ok".
    int m_ownReplies = 0;
    // The machine answered a query with an error.
    bool m_askNot = false;

    QPushButton *pushButton_GCode = nullptr;
    QPushButton *pushButton_MDI = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QPlainTextEdit *plainTextEdit_GCode = nullptr;
    QPlainTextEdit *plainTextEdit_MDI = nullptr;
    QPushButton *pushButton_HomePage = nullptr;
    QPushButton *pushButton_PrePage = nullptr;
    QPushButton *pushButton_NextPage = nullptr;
    QPushButton *pushButton_EndPage = nullptr;
    QLabel *label_NumberPage = nullptr;
    QLineEdit *lineEdit_MDI_EnterCmd = nullptr;
    QPushButton *btnTxtMain_MDI_Send = nullptr;
};
