/*
 * Opens web addresses through a replaceable opener and falls back to a box with the address when
 * that reports failure. open() looks up the opener at each call, so setOpener() takes effect from
 * the next one.
 */
#include "BrowserLink.h"

#include "Log.h"

#include <logging/LogRedaction.h>
#include <widgets/MyMessageBox.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPushButton>
#include <QUrl>

#include <utility>

namespace {

// Must equal the context in the QT_TRANSLATE_NOOP lines: those only mark the text, and translate()
// looks it up under this context when the box is shown.
constexpr char kContext[] = "BrowserLink";
constexpr char kTitle[] = QT_TRANSLATE_NOOP("BrowserLink", "No Web Browser");
constexpr char kText[] = QT_TRANSLATE_NOOP(
    "BrowserLink", "No web browser could be opened. Copy this address into a web browser to "
                   "continue:\n\n%1");
constexpr char kCopyAddress[] = QT_TRANSLATE_NOOP("BrowserLink", "Copy Address");
constexpr char kClose[] = QT_TRANSLATE_NOOP("BrowserLink", "Close");

std::function<bool(const QUrl &)> &opener()
{
    // Built on first use and empty until setOpener() fills it; while it is empty, open() uses
    // QDesktopServices.
    static std::function<bool(const QUrl &)> current;
    return current;
}

} // namespace

namespace BrowserLink {

bool open(QWidget *parent, const QUrl &url)
{
    const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        showNotOpened(parent, url);
    return opened;
}

void showNotOpened(QWidget *parent, const QUrl &url)
{
    // The encoded form survives pasting: a space in the path is written as %20.
    const QString address = url.toString(QUrl::FullyEncoded);
    qCWarning(lcAppWindow).noquote()
        << "No browser opened for" << LogRedaction::addressForLog(address);
    MyMessageBox box(MyMessageBox::Warning, QCoreApplication::translate(kContext, kTitle),
                     QCoreApplication::translate(kContext, kText).arg(address),
                     QMessageBox::NoButton, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Plain text keeps characters of the address from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A long login address does not fit the box: the button takes all of it.
    QPushButton *copy =
        box.addTextButton(QCoreApplication::translate(kContext, kCopyAddress),
                          MyMessageBox::AcceptRole);
    box.addTextButton(QCoreApplication::translate(kContext, kClose), MyMessageBox::RejectRole);
    box.exec();
    // Closing the box any other way leaves the clipboard untouched.
    if (box.clickedButton() == copy)
        QGuiApplication::clipboard()->setText(address);
}

void setOpener(std::function<bool(const QUrl &)> replacement)
{
    opener() = std::move(replacement);
}

} // namespace BrowserLink
