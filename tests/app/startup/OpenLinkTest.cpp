// The questions an open link asks before anything is downloaded or opened.

#include "window/WindowTestSupport.h"

#include <app/internal/StartupOpenLink.h>
#include <updates/FileDownloader.h>

#include <QWidget>

namespace fenrik::test {
namespace {

const QString kHidden{QChar(QChar::ReplacementCharacter)};

class OpenLinkTest : public ::testing::Test
{
protected:
    QWidget parent;
    OpenLinkHandler handler{&parent};
};

TEST_F(OpenLinkTest, LinkWithAUserNameOrPasswordIsRefusedWithAMessage)
{
    for (const QString &url : {QStringLiteral("https://user:password@models.example/m.stl"),
                               QStringLiteral("https://user@models.example/m.stl"),
                               QStringLiteral("https://:password@models.example/m.stl")}) {
        SCOPED_TRACE(url.toStdString());
        ModalDriver driver;
        handler.handleOpenLink(url, QStringLiteral("m.stl"));
        EXPECT_EQ(driver.seen, QStringList({"Download file|The link was not opened: its address "
                                            "contains a user name or password."}));
    }
}

TEST_F(OpenLinkTest, QuestionsShowNamesAndHostWithoutHiddenControls)
{
    // Shown as is, "invoice" + U+202E + "lts.exe" reads "invoiceexe.stl".
    const QString name = QStringLiteral("invoice\u202Elts.exe");
    {
        ModalDriver driver({QStringLiteral("No")});
        handler.handleOpenLink(QStringLiteral("https://models.example/f"), name);
        EXPECT_EQ(driver.seen, QStringList({"Download file|Download \"invoice" + kHidden
                                            + "lts.exe\" from models.example?"}));
    }
    {
        ModalDriver driver({QStringLiteral("No")});
        emit handler.downloader()->downloadFinished(QStringLiteral("/downloads/a\u2066b\nc.stl"));
        EXPECT_EQ(driver.seen, QStringList({"Open file|Open the downloaded file \"a" + kHidden
                                            + "b" + kHidden + "c.stl\"?"}));
    }
}

} // namespace
} // namespace fenrik::test
