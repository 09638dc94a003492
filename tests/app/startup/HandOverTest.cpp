#include <app/internal/StartupHandOver.h>

#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const QString kBridgeStart = QStringLiteral(
    "fenrik-studio://bridge/start?protocolVersion=2&requestId=req-7&token=S3cr3tT0ken"
    "&origin=https%3A%2F%2Fmodels.example.com%3A8443");

TEST(HandOverText, EachStartArgumentBecomesTheTextTheRunningProgramExpects)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString project = dir.path() + QStringLiteral("/part one.fks");
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString backslashed = project;
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString callback =
        QStringLiteral("fenrik-studio://callback?code=abc%2Fdef&state=st-1");

    struct Case
    {
        QString argument;
        QString sent;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("message from other instance.")},
        // The whole callback, so the state reaches the running program.
        {callback, callback},
        {QStringLiteral("fenrik-studio://callback?state=st-1"), QString()},
        {QStringLiteral("fenrik-studio://callback?code=&state=st-1"), QString()},
        {QStringLiteral("fenrik-studio://logout?x=1"), QStringLiteral("logout_fenrikstudio_user")},
        {kBridgeStart, kBridgeStart},
        {QStringLiteral("fenrik-studio://open?url=https%3A%2F%2Fa.example%2Fm.stl"),
         QStringLiteral("fenrik-studio://open?url=https%3A%2F%2Fa.example%2Fm.stl")},
        {project, project},
        {backslashed, project},
        {dir.path() + QStringLiteral("/missing.fks"), QString()},
        // A folder is no project file.
        {dir.path(), QString()},
        // Prefixes are case-sensitive: this is taken as a (missing) path.
        {QStringLiteral("FENRIK-STUDIO://logout"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        EXPECT_EQ(handOverTextForArgument(c.argument), c.sent);
    }
}

TEST(HandOverText, RelativePathIsSentAbsoluteBecauseTheRunningProgramHasAnotherFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.path() + QStringLiteral("/rel.fks"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString sent = handOverTextForArgument(QStringLiteral("rel.fks"));
    QDir::setCurrent(previous);
    EXPECT_EQ(sent, QFileInfo(dir.path() + QStringLiteral("/rel.fks")).absoluteFilePath());
}

TEST(HandOverRedaction, CredentialsNeverSurviveInALogText)
{
    struct Case
    {
        QString text;
        QString secret;
    };
    const Case cases[] = {
        {kBridgeStart, QStringLiteral("S3cr3tT0ken")},
        {QStringLiteral("fenrik-studio://callback?code=C0DE-123&state=zz"),
         QStringLiteral("C0DE-123")},
        {QStringLiteral("fenrik-studio://bridge/start?TOKEN=UpperT0k&requestId=1"),
         QStringLiteral("UpperT0k")},
        {QStringLiteral("fenrik-studio://open?url=https%3A%2F%2Fh.example%2Ff%3Ftoken%3DNestedT0k"
                        "%26x%3D1&name=f.stl"),
         QStringLiteral("NestedT0k")},
        // The key counts by its decoded spelling.
        {QStringLiteral("fenrik-studio://bridge/start?tok%65n=Enc0dedKey&requestId=1"),
         QStringLiteral("Enc0dedKey")},
        {QStringLiteral("fenrik-studio://open?url=https://user:Pa55word@h.example/m.stl&name=m"),
         QStringLiteral("Pa55word")},
        {QStringLiteral("fenrik-studio://open?url=https%3A%2F%2Fuser%3APa55word%40h.example"
                        "%2Fm.stl&name=m"),
         QStringLiteral("Pa55word")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_FALSE(redactedForLog(c.text).contains(c.secret)) << redactedForLog(c.text).toStdString();
    }
    // What is not a credential stays readable.
    const QString redacted = redactedForLog(kBridgeStart);
    EXPECT_TRUE(redacted.contains(QStringLiteral("token=***")));
    EXPECT_TRUE(redacted.contains(QStringLiteral("requestId=req-7")));
}

// Records which of the router's signals fired, with their arguments.
class RouterFixture : public ::testing::Test
{
protected:
    HandOverRouter router;
    QSignalSpy code{&router, &HandOverRouter::messageAvailable};
    QSignalSpy open{&router, &HandOverRouter::sigReceivedUrlAndName};
    QSignalSpy logout{&router, &HandOverRouter::sigLogoutUserInfo};
    QSignalSpy project{&router, &HandOverRouter::sigOpenProject};
    QSignalSpy bridge{&router, &HandOverRouter::sigLocalModelUpload};
    QSignalSpy activate{&router, &HandOverRouter::sigActivateRequested};

    int total() const
    {
        return code.count() + open.count() + logout.count() + project.count() + bridge.count()
               + activate.count();
    }
};

TEST_F(RouterFixture, BridgeStartCarriesItsDecodedItemsAndAVersionOfMinusOneWhenUnusable)
{
    struct Case
    {
        QString text;
        int version;
        QString requestId;
        QString token;
        QString origin;
    };
    const Case cases[] = {
        {kBridgeStart, 2, QStringLiteral("req-7"), QStringLiteral("S3cr3tT0ken"),
         QStringLiteral("https://models.example.com:8443")},
        {QStringLiteral("fenrik-studio://bridge/start?requestId=r&token=t"), -1,
         QStringLiteral("r"), QStringLiteral("t"), QString()},
        {QStringLiteral("fenrik-studio://bridge/start?protocolVersion=two&requestId=r"), -1,
         QStringLiteral("r"), QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        bridge.clear();
        EXPECT_TRUE(router.dispatchBridgeStart(c.text));
        ASSERT_EQ(bridge.count(), 1);
        const QList<QVariant> args = bridge.takeFirst();
        EXPECT_EQ(args.at(0).toInt(), c.version);
        EXPECT_EQ(args.at(1).toString(), c.requestId);
        EXPECT_EQ(args.at(2).toString(), c.token);
        EXPECT_EQ(args.at(3).toString(), c.origin);
    }
    EXPECT_FALSE(router.dispatchBridgeStart(QStringLiteral("fenrik-studio://open?url=x")));
}

TEST_F(RouterFixture, EachTextReachesOnlyItsOwnSignalAndUnknownTextsReachNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.path() + QStringLiteral("/a.fks");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    enum Expect { None, Code, Open, Logout, Project, Bridge, Activate };
    struct Case
    {
        QString text;
        Expect expect;
    };
    const Case cases[] = {
        {QStringLiteral("fenrik-studio://callback?code=abc&state=s1"), Code},
        {QStringLiteral("fenrik-studio://callback?state=s1"), None},
        {QStringLiteral("fenrik-studio://open?url=https%3A%2F%2Fh.example%2Fm.stl&name=m.stl"), Open},
        // Only https links are downloaded.
        {QStringLiteral("fenrik-studio://open?url=http%3A%2F%2Fh.example%2Fm.stl&name=m.stl"), None},
        {QStringLiteral("fenrik-studio://open?url=file%3A%2F%2F%2Fetc%2Fpasswd&name=p"), None},
        {QStringLiteral("fenrik-studio://open"), None},
        {QStringLiteral("logout_fenrikstudio_user"), Logout},
        {existing, Project},
        {dir.path() + QStringLiteral("/missing.fks"), None},
        {kBridgeStart, Bridge},
        {QStringLiteral("message from other instance."), Activate},
        // Anything else is never taken for a login code.
        {QStringLiteral("4/0AfJohXn-looks-like-a-code"), None},
        {QStringLiteral("fenrik-studio://somethingelse?code=abc"), None},
        {QString(), None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        code.clear(); open.clear(); logout.clear(); project.clear(); bridge.clear(); activate.clear();
        router.dispatchUrl(c.text);
        EXPECT_EQ(total(), c.expect == None ? 0 : 1);
        switch (c.expect) {
        case Code: ASSERT_EQ(code.count(), 1); break;
        case Open: ASSERT_EQ(open.count(), 1); break;
        case Logout: ASSERT_EQ(logout.count(), 1); break;
        case Project: ASSERT_EQ(project.count(), 1); break;
        case Bridge: ASSERT_EQ(bridge.count(), 1); break;
        case Activate: ASSERT_EQ(activate.count(), 1); break;
        case None: break;
        }
    }
}

TEST_F(RouterFixture, CallbackHandsOverCodeAndStateAndOpenLinkItsDecodedItems)
{
    router.dispatchUrl(QStringLiteral("fenrik-studio://callback?code=a%2Bb%2Fc&state=st%3D1"));
    ASSERT_EQ(code.count(), 1);
    EXPECT_EQ(code.at(0).at(0).toString(), QStringLiteral("a+b/c"));
    EXPECT_EQ(code.at(0).at(1).toString(), QStringLiteral("st=1"));

    router.dispatchUrl(QStringLiteral(
        "fenrik-studio://open?url=https%3A%2F%2Fh.example%2Fdir%2Fm%20x.stl%3Fv%3D2&name=m%20x.stl"));
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), QStringLiteral("https://h.example/dir/m x.stl?v=2"));
    EXPECT_EQ(open.at(0).at(1).toString(), QStringLiteral("m x.stl"));
}

TEST_F(RouterFixture, OpenLinkIsLoggedWithoutTheUserInfoOfItsAddress)
{
    const QString category = QStringLiteral("fenrik.app.startup");
    fenrik::test::LogCapture capture({category});
    router.dispatchUrl(QStringLiteral(
        "fenrik-studio://open?url=https://user:Pa55word@h.example/m.stl&name=m.stl"));
    router.dispatchUrl(QStringLiteral(
        "fenrik-studio://open?url=https%3A%2F%2Fuser%3APa55word%40h.example%2Fm.stl&name=m.stl"));
    const QString log = capture.messagesIn(category).join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("h.example/m.stl"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Pa55word"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("user"))) << log.toStdString();
}

TEST_F(RouterFixture, RoutingLogsNeitherTheCodeNorTheTokenNorAnUnknownText)
{
    const QString category = QStringLiteral("fenrik.app.startup");
    fenrik::test::LogCapture capture({category});
    router.dispatchUrl(kBridgeStart);
    router.dispatchUrl(QStringLiteral("fenrik-studio://callback?code=C0DE-9&state=s"));
    router.dispatchUrl(QStringLiteral("pasted-secret-value"));
    const QString log = capture.messagesIn(category).join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("req-7"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("S3cr3tT0ken"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("C0DE-9"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("pasted-secret-value"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("dropped"))) << log.toStdString();
}

} // namespace
