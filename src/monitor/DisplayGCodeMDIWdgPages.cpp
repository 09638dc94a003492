// The texts the G-code view loads: the program, indexed and shown a page at a time, and a
// file shown whole in the console.
#include "DisplayGCodeMDIWdg.h"

#include "ProgramEvents.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QTemporaryFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

Q_LOGGING_CATEGORY(lcGCodeView, "fenrik.monitor.gcodeview")

namespace {

// Indexing ends at the first line that holds this marker, so that line and what follows it belong
// to no page.
constexpr char kThumbnailBegin[] = ";(thumbnail_image_begin)";
// Lines longer than this are read in pieces; no G-code line is that long.
constexpr qint64 kMaxLine = 64 * 1024;

// Takes off every trailing CR and LF, so "G0 X1\r\n" becomes "G0 X1" and a lone "\r\n" becomes an
// empty string.
QString chopLineEnd(const QByteArray &raw)
{
    QByteArray line = raw;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

bool DisplayGCodeMDIWdg::loadFilePath(const QString &path)
{
    // A missing file is refused before anything is changed, so the program shown stays.
    if (!QFile::exists(path)) {
        qCDebug(lcGCodeView).noquote() << "文件不存在:" << path;
        return false;
    }
    m_filePath = path;
    indexFile();
    // Rounds up so that a part page counts: 1000 lines give 1 page, 1001 give 2, and 0 lines give
    // 0.
    m_pageCount = (m_lineCount + linesPerPage - 1) / linesPerPage;
    m_currentPage = 0;
    m_currentLine = -1;
    showPage();
    return true;
}

bool DisplayGCodeMDIWdg::loadFile(const QFile &file)
{
    return loadFilePath(file.fileName());
}

void DisplayGCodeMDIWdg::setFilePath(const QString &path)
{
    m_filePath = path;
    // The page starts belong to the old file; a page show finds them in the new one.
    m_pageOffsets.clear();
}

bool DisplayGCodeMDIWdg::loadGCodeText(const QString &text)
{
    // Not a fixed name in the shared temporary folder: another user could have put a file or
    // a link there first.
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("gcode-XXXXXX.gcode")));
    // flush() is part of the test because a full disk may show only when the buffered bytes are
    // written out.
    if (!file->open() || file->write(text.toUtf8()) != text.toUtf8().size() || !file->flush()) {
        qCWarning(lcGCodeView).noquote() << "G-code text not written:" << file->errorString();
        return false;
    }
    // Closing leaves the file on disk, since QTemporaryFile removes it when the object is
    // destroyed. The view then reads it by name like any other program.
    file->close();
    const QString path = file->fileName();
    if (!loadFilePath(path))
        return false;
    // Replacing m_textFile deletes the temporary file of the text loaded before, so it comes after
    // loadFilePath() has moved the view to the new path. If the load fails, the new file goes with
    // the local pointer.
    m_textFile = std::move(file);
    return true;
}

bool DisplayGCodeMDIWdg::appendGCodeText(const QString &text)
{
    if (m_filePath.isEmpty() || !QFile::exists(m_filePath))
        return false;
    QFile file(m_filePath);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text) || file.write(bytes) != bytes.size()) {
        qCWarning(lcGCodeView).noquote() << "G-code text not appended:" << file.errorString();
        return false;
    }
    // The appended bytes must be out of the buffer before indexFile() opens the file on its own.
    file.close();
    // Counts from the start because text appended after an unfinished last line continues that
    // line instead of adding one.
    indexFile();
    m_pageCount = (m_lineCount + linesPerPage - 1) / linesPerPage;
    showPage();
    return true;
}

void DisplayGCodeMDIWdg::setConsoleText(const QString &text)
{
    plainTextEdit_MDI->clear();
    QTextCursor cursor(plainTextEdit_MDI->document());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // A cleared document already has one empty block, which takes the first line. "a\nb\n"
        // splits into three parts and so ends with an empty block.
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(lines.at(i), QTextCharFormat());
    }
    // Both tabs share this label, so it is written only while the console is in front.
    if (!gcodeTabShown())
        label_NumberPage->setText(tr("All"));
}

bool DisplayGCodeMDIWdg::loadConsoleText(QIODevice &device)
{
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    const QString name = file ? file->fileName() : QString();
    // A device that is already open is used as it is and rewound below, so reading starts at its
    // beginning wherever the caller left it. It is not closed here. A sequential device cannot
    // seek and is refused.
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly)) {
        qCDebug(lcGCodeView).noquote() << "无法打开文件:" << name << "错误:" << device.errorString();
        return false;
    }
    if (!device.isReadable()) {
        qCDebug(lcGCodeView).noquote() << "文件不可读:" << name;
        return false;
    }
    if (!device.seek(0)) {
        qCDebug(lcGCodeView).noquote() << "无法重置文件指针:" << name;
        return false;
    }
    setConsoleText(QString::fromUtf8(device.readAll()));
    return true;
}

void DisplayGCodeMDIWdg::indexFile()
{
    QFile file(m_filePath);
    m_lineCount = 0;
    m_pageOffsets.clear();
    // Opened without QIODevice::Text: line-end translation would shorten CRLF lines, and the
    // summed sizes would no longer be byte positions in the file. If the open fails, the line
    // count stays 0 and showPage() empties the view.
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_firstMotionLine = 0;
    m_headLines.clear();
    qint64 offset = 0;
    QByteArray raw;
    while (!file.atEnd()) {
        raw = file.readLine(kMaxLine);
        if (raw.contains(kThumbnailBegin))
            break;
        // True at line counts 0, 1000, 2000 and so on, before the line is counted, so offset is
        // still the start of that line. A file of 2500 lines gets three entries, one for each
        // page.
        if (m_lineCount % linesPerPage == 0)
            m_pageOffsets.push_back(offset);
        offset += raw.size();
        // A piece of an over-long line continues that line.
        while (!raw.endsWith('\n') && !file.atEnd()) {
            const QByteArray more = file.readLine(kMaxLine);
            // The offset takes the full size of the piece although raw keeps only its start, since
            // later page starts depend on every byte read.
            offset += more.size();
            raw += more.left(256);
        }
        ++m_lineCount;
        if (m_headLines.size() < kHeadLines)
            m_headLines << chopLineEnd(raw);
        if (m_firstMotionLine == 0 && monitor::isMotionLine(raw))
            m_firstMotionLine = m_lineCount;
    }
}

void DisplayGCodeMDIWdg::clearGCode()
{
    m_filePath.clear();
    m_currentPage = m_pageCount = m_lineCount = 0;
    m_currentLine = -1;
    m_pageOffsets.clear();
    plainTextEdit_GCode->clear();
    label_NumberPage->setText(QStringLiteral("0/0"));
}

void DisplayGCodeMDIWdg::setCurrentLine(int line)
{
    const int index = line - 1;
    if (index < 0 || index >= m_lineCount)
        return;
    m_currentLine = index;
    m_currentPage = index / linesPerPage;
    showPage();
}

// Expects a newly opened file, because the line-by-line way counts from the current position. If
// the file ends before the page does, it still returns true and the caller finds nothing to read.
bool DisplayGCodeMDIWdg::seekToPage(QFile &file)
{
    if (std::size_t(m_currentPage) < m_pageOffsets.size())
        return file.seek(m_pageOffsets[std::size_t(m_currentPage)]);
    // No index for this file (its path was replaced): skip to the page line by line.
    const qint64 first = qint64(m_currentPage) * linesPerPage;
    for (qint64 skipped = 0; skipped < first && !file.atEnd();) {
        // Only a piece with a line end counts, so an over-long line read in several pieces is
        // skipped as one line.
        if (file.readLine(kMaxLine).endsWith('\n'))
            ++skipped;
    }
    return true;
}

bool DisplayGCodeMDIWdg::gcodeTabShown() const
{
    return stackedWidget->currentIndex() == 0;
}

void DisplayGCodeMDIWdg::showPage()
{
    // Leaving here with no pages also keeps the upper bound of the qBound() below from becoming
    // -1.
    if (m_filePath.isEmpty() || m_pageCount == 0) {
        plainTextEdit_GCode->clear();
        if (gcodeTabShown()) {
            label_NumberPage->setText(QStringLiteral("0/0"));
            for (QPushButton *b : {pushButton_HomePage, pushButton_PrePage, pushButton_NextPage, pushButton_EndPage})
                b->setEnabled(false);
        }
        return;
    }
    m_currentPage = qBound(0, m_currentPage, m_pageCount - 1);
    pushButton_HomePage->setEnabled(m_currentPage > 0);
    pushButton_PrePage->setEnabled(m_currentPage > 0);
    pushButton_NextPage->setEnabled(m_currentPage < m_pageCount - 1);
    pushButton_EndPage->setEnabled(m_currentPage < m_pageCount - 1);
    const int first = m_currentPage * linesPerPage;
    // The last page may be short: with 2500 lines, page index 2 starts at 2000 and has min(3000,
    // 2500) - 2000 = 500 lines.
    const int count = qMin(first + linesPerPage, m_lineCount) - first;
    QString text;
    int shown = 0;
    QFile file(m_filePath);
    if (file.open(QIODevice::ReadOnly) && seekToPage(file)) {
        while (shown < count && !file.atEnd()) {
            QByteArray raw = file.readLine(kMaxLine);
            // Only the start of an over-long line is shown.
            while (!raw.endsWith('\n') && !file.atEnd()) {
                const QByteArray more = file.readLine(kMaxLine);
                if (raw.size() < kMaxLine)
                    raw += more;
            }
            // The program text is filled in last, so a "%1" inside it is not taken for a
            // placeholder.
            text += QStringLiteral("%1: %2\n").arg(first + shown + 1).arg(chopLineEnd(raw));
            ++shown;
        }
    }
    plainTextEdit_GCode->setPlainText(text);
    // Row of the marked line on this page, which is negative or too large when the mark is on
    // another page. It is compared with the lines really read, as the file may hold fewer than
    // were counted.
    const int onPage = m_currentLine - first;
    if (m_currentLine >= 0 && onPage >= 0 && onPage < shown) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(Qt::yellow);
        mark.format.setForeground(Qt::black);
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        QTextCursor cursor(plainTextEdit_GCode->document()->findBlockByNumber(onPage));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        mark.cursor = cursor;
        plainTextEdit_GCode->setExtraSelections({mark});
        // The mark has its own copy of the cursor. Moving this one without KeepAnchor drops its
        // selection, and setting it scrolls the marked line into view.
        cursor.movePosition(QTextCursor::StartOfBlock);
        plainTextEdit_GCode->setTextCursor(cursor);
    } else {
        plainTextEdit_GCode->setExtraSelections({});
    }
    if (gcodeTabShown())
        label_NumberPage->setText(QStringLiteral("%1/%2").arg(m_currentPage + 1).arg(m_pageCount));
}

void DisplayGCodeMDIWdg::on_pushButton_HomePage_clicked()
{
    if (!gcodeTabShown())
        return;
    m_currentPage = 0;
    showPage();
}

void DisplayGCodeMDIWdg::on_pushButton_PrePage_clicked()
{
    if (!gcodeTabShown() || m_currentPage <= 0)
        return;
    --m_currentPage;
    showPage();
}

void DisplayGCodeMDIWdg::on_pushButton_NextPage_clicked()
{
    // With no pages the limit is -1, so page 0 already stops here.
    if (!gcodeTabShown() || m_currentPage >= m_pageCount - 1)
        return;
    ++m_currentPage;
    showPage();
}

void DisplayGCodeMDIWdg::on_pushButton_EndPage_clicked()
{
    // Without this test an empty program would set the page to -1.
    if (!gcodeTabShown() || m_pageCount <= 0)
        return;
    m_currentPage = m_pageCount - 1;
    showPage();
}
