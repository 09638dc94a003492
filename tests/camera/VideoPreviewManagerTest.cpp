// The time-lapse client against a loopback stand-in of the machine's "vpreview" channel.
#include <camera/TimelapsePreviewDlg.h>
#include <camera/VideoOverlayWidget.h>
#include <camera/VideoPreviewManager.h>

#include "EncodedImage.h"
#include "ManualLinkClock.h"

#include <support/Gui.h>
#include <widgets/MyMessageBox.h>
#include <widgets/WidgetResources.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTranslator>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// A WebSocket server on the loopback that keeps the commands it receives in order and answers
// "open" by itself with an "open" and a "meta" reply. Other commands are recorded without an
// answer, so a test that needs a reply to a pause or a seek sends it with reply().
class FakePreview : public QObject
{
public:
    FakePreview() : server(QStringLiteral("preview"), QWebSocketServer::NonSecureMode)
    {
        // Port 0 lets the system choose a free port, which url() reads back, so tests running side
        // by side do not compete for one.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            // A reconnect replaces the pointer: replies and frames go to the newest connection.
            // The socket stays owned by the server.
            client = server.nextPendingConnection();
            ++connections;
            connect(client, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
                const QJsonObject command = QJsonDocument::fromJson(text.toUtf8()).object();
                // Stored before the replies go out, so a test that waited for the effect of a
                // reply finds its command in the list.
                commands << command;
                if (command.value("cmd").toString() == "open") {
                    // 1000 frames of 40000 us make 40 s, the default durationMs. With 1000 frames
                    // a seek to a fraction reads directly as a frame: 0.5 is frame 500.
                    reply({{"rsp", "open"}, {"session_id", "s1"}, {"total_frames", 1000}});
                    reply({{"rsp", "meta"}, {"session_id", "s1"}, {"total_frames", 1000}, {"frame_period_us", 40000},
                           {"duration_ms", durationMs}, {"first_frame_index", 0}});
                }
            });
        });
    }
    // Needs a connection: client is null until the manager's socket has been accepted.
    void reply(const QJsonObject &o) { client->sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson())); }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1/ws_preview").arg(server.serverPort()); }
    QJsonObject lastCommand() const { return commands.isEmpty() ? QJsonObject() : commands.last(); }

    QWebSocketServer server;
    QWebSocket *client = nullptr;
    QList<QJsonObject> commands;
    int connections = 0;
    // A double so that a test can send a length no int holds. It is read when "open" arrives, so
    // it has to be set before start().
    double durationMs = 40000.0;
};

// Waits on events until the fake has seen `n` commands.
bool waitCommands(FakePreview &fake, int n)
{
    // n counts from the fake's first command, the "open" included: the first command after open()
    // is number 2.
    return fenrik::test::waitUntil([&] { return fake.commands.size() >= n; });
}

// Brings the manager to an opened video. The duration stands in the second reply, "meta", so
// waiting for its signal means that the session and the frame count have arrived too. It returns
// void because the ASSERT macros need that.
void open(FakePreview &fake, VideoPreviewManager &manager)
{
    QSignalSpy duration(&manager, &VideoPreviewManager::durationChanged);
    manager.setVideoPath(QStringLiteral("/sd/timelapse/a.mp4"));
    manager.start(fake.url());
    ASSERT_TRUE(duration.wait(fenrik::test::guardMs(5000)));
    ASSERT_EQ(fake.commands.first().value("cmd").toString(), "open");
    EXPECT_EQ(fake.commands.first().value("path").toString(), "/sd/timelapse/a.mp4");
}

// A fraction becomes a frame index out of 1000: 0.995 gives 995, but 1.0 would give 1000, one past
// the last index, and has to be held at 999. The fake does not answer "play", so the Playing state
// at the end does not hang on a reply.
TEST(VideoPreviewManager, SeekingToTheEndAsksForTheLastFrame)
{
    FakePreview fake;
    VideoPreviewManager manager;
    open(fake, manager);
    manager.seekToPercent(0.995f);
    ASSERT_TRUE(waitCommands(fake, 2));
    EXPECT_EQ(fake.lastCommand().value("cmd").toString(), "play");
    EXPECT_EQ(fake.lastCommand().value("from_frame").toInt(), 995);
    manager.seekToPercent(1.0f);
    ASSERT_TRUE(waitCommands(fake, 3));
    EXPECT_EQ(fake.lastCommand().value("from_frame").toInt(), 999);
    EXPECT_EQ(manager.playState(), VideoPreviewManager::Playing);
}

// Converting a double outside int's range is undefined behaviour, so the value has to be tested
// before the cast. The signal still comes, with 0, and a listener waiting for it is not left
// hanging.
TEST(VideoPreviewManager, AHugeDurationIsRefusedNotConverted)
{
    FakePreview fake;
    fake.durationMs = 1e300;
    VideoPreviewManager manager;
    QSignalSpy duration(&manager, &VideoPreviewManager::durationChanged);
    manager.setVideoPath(QStringLiteral("v.mp4"));
    manager.start(fake.url());
    ASSERT_TRUE(duration.wait(fenrik::test::guardMs(5000)));
    EXPECT_EQ(duration.last().first().toInt(), 0);
}

// A preempted manager keeps its position: the seek to 0.5 set frame 500 and no picture moved it
// on, so a second start() sends "open" and then, without being asked, "play" from 500.
TEST(VideoPreviewManager, APreemptedPreviewResumesAtItsFrame)
{
    FakePreview fake;
    VideoPreviewManager manager;
    open(fake, manager);
    manager.seekToPercent(0.5f);
    ASSERT_TRUE(waitCommands(fake, 2));
    // Made after the seek, so that a state change of the seek itself is not taken for the
    // preemption.
    QSignalSpy states(&manager, &VideoPreviewManager::playStateChanged);
    fake.reply({{"rsp", "preempted"}, {"session_id", "s1"}});
    ASSERT_TRUE(states.wait(fenrik::test::guardMs(5000)));
    EXPECT_EQ(manager.playState(), VideoPreviewManager::Preempted);
    manager.start(fake.url());
    ASSERT_TRUE(waitCommands(fake, 4));
    EXPECT_EQ(fake.commands[2].value("cmd").toString(), "open");
    EXPECT_EQ(fake.commands[3].value("cmd").toString(), "play");
    EXPECT_EQ(fake.commands[3].value("from_frame").toInt(), 500);
}

// A drop while paused brings no reconnect, as a later test shows, so resume() has to undo what
// pause() set. The commands run open, pause, resume, and then a second "open" over a new
// connection.
TEST(VideoPreviewManager, ADropAfterPauseAndResumeReconnects)
{
    FakePreview fake;
    VideoPreviewManager manager;
    // Short delays, because this test waits for the reconnect on real time.
    manager.setReconnectDelays(20, 40);
    open(fake, manager);
    manager.pause();
    manager.resume();
    ASSERT_TRUE(waitCommands(fake, 3));
    fake.client->close();
    ASSERT_TRUE(waitCommands(fake, 4));
    EXPECT_EQ(fake.connections, 2);
    EXPECT_EQ(fake.lastCommand().value("cmd").toString(), "open");
}

// A real PNG and not arbitrary bytes, so that it decodes to a picture. The tests count frames and
// do not look at its colour.
QByteArray pngFrame()
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    return fenrik::test::encodedImage(picture, "PNG");
}

// Frames of the old position that arrive while a seek is in flight are no frames at all; the
// ones after the "play" reply count from its frame, and progress never passes the end.
TEST(VideoPreviewManager, FramesInFlightOfASeekAreDroppedAndProgressStopsAtTheEnd)
{
    FakePreview fake;
    VideoPreviewManager manager;
    open(fake, manager);
    QSignalSpy frames(&manager, &VideoPreviewManager::frameReady);
    QSignalSpy progress(&manager, &VideoPreviewManager::progressChanged);
    // The three pictures that follow stand for the old position. A WebSocket keeps its messages in
    // order, so the "play" reply is what separates them from the four that count.
    manager.prepareSeek();
    for (int i = 0; i < 3; ++i)
        fake.client->sendBinaryMessage(pngFrame());
    fake.reply({{"rsp", "play"}, {"session_id", "s1"}, {"from_frame", 998}});
    for (int i = 0; i < 4; ++i)
        fake.client->sendBinaryMessage(pngFrame());
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return frames.count() == 4; }));
    // 998 plus the four counted frames. The frame number runs past the 1000 frames of the video,
    // and it is the progress alone that is capped.
    EXPECT_EQ(manager.currentFrame(), 1002);
    ASSERT_EQ(progress.count(), 4);
    // The first counted frame makes 999 of 1000. The next ones would give 1.0, 1.001 and 1.002 and
    // are reported as 1.0.
    EXPECT_FLOAT_EQ(progress.at(0).first().toFloat(), 0.999f);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(progress.at(i).first().toFloat(), 1.0f) << i;
    EXPECT_EQ(manager.playState(), VideoPreviewManager::Playing);
}

// A duration of zero still emits durationChanged, which open() waits for. The picture is delivered
// and counted as usual, but without a length no progress signal goes out.
TEST(VideoPreviewManager, AVideoWithoutADurationReportsNoProgress)
{
    FakePreview fake;
    fake.durationMs = 0.0;
    VideoPreviewManager manager;
    open(fake, manager);
    QSignalSpy frames(&manager, &VideoPreviewManager::frameReady);
    QSignalSpy progress(&manager, &VideoPreviewManager::progressChanged);
    fake.client->sendBinaryMessage(pngFrame());
    ASSERT_TRUE(frames.wait(fenrik::test::guardMs(5000)));
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(manager.currentFrame(), 1);
}

// A state is reported only when it changes; a reply without a session id leaves nothing to
// seek in.
TEST(VideoPreviewManager, PausesReportChangesOnlyAndAMissingSessionBlocksSeeking)
{
    FakePreview fake;
    VideoPreviewManager manager;
    open(fake, manager);
    QSignalSpy states(&manager, &VideoPreviewManager::playStateChanged);
    QSignalSpy frames(&manager, &VideoPreviewManager::frameReady);
    fake.reply({{"rsp", "pause"}});
    fake.reply({{"rsp", "pause"}});
    // The frame after the replies shows they have been handled.
    fake.client->sendBinaryMessage(pngFrame());
    ASSERT_TRUE(frames.wait(fenrik::test::guardMs(5000)));
    // The first reply changes the state to Paused and the second finds it there already, hence one
    // signal. Neither carries a session id, which empties the stored one.
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.first().first().value<VideoPreviewManager::PlayState>(), VideoPreviewManager::Paused);
    EXPECT_TRUE(manager.sessionId().isEmpty());
    manager.pause();
    ASSERT_TRUE(waitCommands(fake, 2));
    EXPECT_EQ(fake.lastCommand().value("cmd").toString(), "pause");
    // Pausing when already paused still sends the command but reports no new state.
    EXPECT_EQ(states.count(), 1);
    manager.seekToPercent(0.5f);
    // Serves as a marker: commands arrive in order, so a "play" sent by the seek would have been
    // the third command in place of "stop".
    manager.stop();
    ASSERT_TRUE(waitCommands(fake, 3));
    EXPECT_EQ(fake.lastCommand().value("cmd").toString(), "stop");
}

// The reconnect timer runs on a clock moved by hand while the sockets run on real events. So each
// step first waits for the drop to show as Stopped, when the retry has been scheduled, and then
// moves the clock.
TEST(VideoPreviewManager, AnUnexpectedDropReconnectsOnTheClockButNotWhilePaused)
{
    // Declared before the manager, which holds a pointer to it, so that it is destroyed after it.
    fenrik::test::ManualLinkClock clock;
    FakePreview fake;
    VideoPreviewManager manager;
    manager.setClock(&clock);
    open(fake, manager);
    QSignalSpy states(&manager, &VideoPreviewManager::playStateChanged);
    fake.client->close();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return manager.playState() == VideoPreviewManager::Stopped; }));
    EXPECT_EQ(clock.msUntilNext(), VideoPreviewManager::kFirstReconnectMs);
    clock.advance(VideoPreviewManager::kFirstReconnectMs - 1);
    EXPECT_EQ(fake.connections, 1);
    // The last millisecond makes the timer due; the connection itself then needs events, which
    // waitCommands() runs.
    clock.advance(1);
    ASSERT_TRUE(waitCommands(fake, 2));
    EXPECT_EQ(fake.connections, 2);
    EXPECT_EQ(fake.lastCommand().value("cmd").toString(), "open");

    manager.pause();
    // Waits until the pause has reached the fake, so that the close that follows surely hits a
    // paused manager.
    ASSERT_TRUE(waitCommands(fake, 3));
    fake.client->close();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return manager.playState() == VideoPreviewManager::Stopped; }));
    EXPECT_FALSE(clock.hasPending());
}

// stop() before any start(): there is no connection to close, yet state, frame count and session
// have to end at their resting values.
TEST(VideoPreviewManager, StopWithoutASocketStillResets)
{
    VideoPreviewManager manager;
    manager.stop();
    EXPECT_EQ(manager.playState(), VideoPreviewManager::Stopped);
    EXPECT_EQ(manager.totalFrames(), 0);
    EXPECT_TRUE(manager.sessionId().isEmpty());
}

// Runs what the dialog queued for its worker, then what the worker queued back.
void syncWorker(TimelapsePreviewDlg &dialog)
{
    QCoreApplication::processEvents();
    // An empty call queued behind the worker's earlier events returns once they have run. It
    // relies on the manager living in another thread: a blocking queued call to the caller's own
    // thread deadlocks.
    QMetaObject::invokeMethod(dialog.previewManager(), [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
}

// The preview dialog with its warning box replaced by a callback that records "title: text", so an
// error can be compared as a string and no box waits for a click.
struct TimelapseDialog
{
    TimelapseDialog()
    {
        dialog.setWarningBox([this](QWidget *, const QString &title, const QString &text) {
            warnings << title + QStringLiteral(": ") + text;
        });
    }
    template <typename T>
    T *child(const char *name)
    {
        T *found = dialog.findChild<T *>(QLatin1String(name));
        // A wrong object name fails the test and prints the name, but the caller still receives
        // null.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QSlider *slider() { return child<QSlider>("sliderVideoPreview"); }
    QString current() { return child<QLabel>("lblCurrentTime")->text(); }
    // Emitted from the test's thread, not the worker's, so the tests can check the controls right
    // after the call without running events.
    void duration(int ms) { emit dialog.previewManager()->durationChanged(ms); }

    TimelapsePreviewDlg dialog;
    QStringList warnings;
};

// The argument is in milliseconds: 3723000 is 3600 + 120 + 3 seconds. Hours do not wrap into days,
// and 100 of them widen the field to three digits.
TEST(TimelapsePreviewDlg, TimesAreHoursMinutesAndSecondsOfAtLeastTwoDigits)
{
    EXPECT_EQ(TimelapsePreviewDlg::formatTime(3723000), QStringLiteral("01:02:03"));
    EXPECT_EQ(TimelapsePreviewDlg::formatTime(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(TimelapsePreviewDlg::formatTime(360000000), QStringLiteral("100:00:00"));
}

// Only the open connection's host, and only a plain one, goes into the preview address.
TEST(TimelapsePreviewDlg, ThePreviewAddressIsTheConnectionsHostOnPort82)
{
    // The port of the connection is replaced by the preview's own, and a host without a port gets
    // it too.
    EXPECT_EQ(TimelapsePreviewDlg::previewUrl(QStringLiteral("10.0.0.7:8080")), QStringLiteral("ws://10.0.0.7:82/ws_preview"));
    EXPECT_EQ(TimelapsePreviewDlg::previewUrl(QStringLiteral("machine.local")),
              QStringLiteral("ws://machine.local:82/ws_preview"));
    for (const char *bad : {"", "evil/x?", "user@host", "a b:1"})
        EXPECT_TRUE(TimelapsePreviewDlg::previewUrl(QLatin1String(bad)).isEmpty()) << bad;
}

// Showing the dialog and clicking the toggle both stay without a state change when there is no
// machine to ask, and host() falls back to a default.
TEST(TimelapsePreviewDlg, WithoutAMachineControllerShowingOpensNoConnection)
{
    TimelapseDialog t;
    QSignalSpy states(t.dialog.previewManager(), &VideoPreviewManager::playStateChanged);
    t.dialog.show();
    syncWorker(t.dialog);
    // A second round, because handling the worker's first answers may queue more work for it.
    syncWorker(t.dialog);
    EXPECT_EQ(states.count(), 0);
    EXPECT_FALSE(t.child<QCheckBox>("radioButton_PreviewVideo")->isChecked());
    EXPECT_EQ(t.dialog.host(), QStringLiteral("192.168.4.1"));
    t.child<QCheckBox>("radioButton_PreviewVideo")->click();
    syncWorker(t.dialog);
    EXPECT_EQ(states.count(), 0);
}

// The dialog's gestures against the fake channel: what the machine is asked for, and progress
// reports that a seek in flight must not undo.
TEST(TimelapsePreviewDlg, SeekGesturesAskTheMachineForTheRightFrames)
{
    FakePreview fake;
    // 100 s over a slider of 1000 steps makes 100 ms a step, and with 1000 frames a slider value
    // is also a frame number.
    fake.durationMs = 100000.0;
    TimelapseDialog t;
    t.dialog.show();
    QCoreApplication::processEvents();
    QSignalSpy duration(t.dialog.previewManager(), &VideoPreviewManager::durationChanged);
    t.dialog.handlePreviewVideoPath(QStringLiteral("/sd/videos/a.avi"));
    // Queued because the manager lives in the worker's thread; called directly, start() would run
    // in this one.
    QMetaObject::invokeMethod(t.dialog.previewManager(), "start", Qt::QueuedConnection, Q_ARG(QString, fake.url()));
    ASSERT_TRUE(duration.wait(fenrik::test::guardMs(5000)));
    // The signal may reach the spy before the dialog has handled it, so the enabled slider is
    // waited for as well.
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return t.slider()->isEnabled(); }));
    EXPECT_EQ(t.child<QLabel>("lblTotalTime")->text(), QStringLiteral("00:01:40"));
    // Searches backwards, since other commands may follow the last "play"; -1 means that none was
    // sent and matches no frame.
    const auto lastPlayFrame = [&] {
        for (int i = fake.commands.size() - 1; i >= 0; --i)
            if (fake.commands.at(i).value("cmd").toString() == "play")
                return fake.commands.at(i).value("from_frame").toInt(-1);
        return -1;
    };

    // A press at three quarters sets 750 before the slider handles it; the release seeks there.
    QSlider *slider = t.slider();
    // A fixed width makes the press exact: x = 300 of 400 is 0.75, so value 750 and 75 s.
    slider->resize(400, 16);
    const int before = fake.commands.size();
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(300, 8));
    EXPECT_EQ(t.current(), QStringLiteral("00:01:15"));
    // A report while the seek is in flight moves nothing.
    t.dialog.onPreviewProgressChanged(0.1f);
    // The report of 0.1 would have shown 00:00:10.
    EXPECT_EQ(t.current(), QStringLiteral("00:01:15"));
    // The slider's own handling of the press may have moved it, so the value to be released is set
    // again.
    slider->setValue(750);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(300, 8));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return fake.commands.size() > before && lastPlayFrame() == 750; }));

    // Speed-up from 900 reaches the end but asks for the last frame; a second click at once is
    // ignored; speed-down never goes below the start.
    slider->setValue(900);
    t.child<QPushButton>("btnPlaySpeedUp")->click();
    t.child<QPushButton>("btnPlaySpeedUp")->click();
    // A step is 200, so 900 would go to 1100 and is held at 1000. The frame asked for is 999, the
    // last index.
    EXPECT_EQ(slider->value(), 1000);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return lastPlayFrame() == 999; }));
    slider->setValue(150);
    t.child<QPushButton>("btnPlaySpeedDown")->click();
    // 150 less 200 would be -50 and is held at 0.
    EXPECT_EQ(slider->value(), 0);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return lastPlayFrame() == 0; }));

    // To the end: 995 and the whole duration as the current time.
    t.child<QPushButton>("btnPlayToEnd")->click();
    EXPECT_EQ(slider->value(), 995);
    // Value 995 taken as a time would be 99.5 s, 00:01:39; the label shows the full length
    // instead.
    EXPECT_EQ(t.current(), QStringLiteral("00:01:40"));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return lastPlayFrame() == 995; }));
    t.dialog.close();
}

// Drives the dialog by emitting the manager's signals, with no connection behind it, and checks
// the controls after each state. The order matters: the duration comes first, since it is what
// enables the slider.
TEST(TimelapsePreviewDlg, PlayStatesSetTheControlsAndErrorsAreShown)
{
    TimelapseDialog t;
    t.dialog.show();
    auto *toggle = t.child<QCheckBox>("radioButton_PreviewVideo");
    VideoPreviewManager *manager = t.dialog.previewManager();
    const auto state = [&](VideoPreviewManager::PlayState s) {
        emit manager->playStateChanged(s);
        QCoreApplication::processEvents();
    };
    // A duration of zero leaves the controls alone.
    t.duration(0);
    EXPECT_FALSE(t.slider()->isEnabled());
    EXPECT_EQ(t.child<QLabel>("lblTotalTime")->text(), QStringLiteral("00:00:00"));
    t.duration(60000);
    EXPECT_TRUE(t.slider()->isEnabled());

    state(VideoPreviewManager::Playing);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(t.slider()->isEnabled());
    state(VideoPreviewManager::Paused);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(t.child<QPushButton>("btnPlayToEnd")->isEnabled());
    state(VideoPreviewManager::Connecting);
    EXPECT_FALSE(toggle->isEnabled());
    // Back to Playing with the slider moved, so that the reset by Stopped can be seen. An ordinary
    // stop brings no warning.
    state(VideoPreviewManager::Playing);
    t.slider()->setValue(400);
    state(VideoPreviewManager::Stopped);
    EXPECT_EQ(t.slider()->value(), 0);
    EXPECT_EQ(t.current(), QStringLiteral("00:00:00"));
    EXPECT_TRUE(t.warnings.isEmpty());

    state(VideoPreviewManager::Preempted);
    EXPECT_EQ(t.warnings, QStringList{QStringLiteral("Preview Error: Error message: The preview channel is currently "
                                                     "occupied by another user. Please try again later.")});
    // Being preempted warns but leaves the dialog open, whereas the server error below closes it
    // and drops the last picture.
    EXPECT_TRUE(t.dialog.isVisible());

    t.warnings.clear();
    emit manager->frameReady(QImage(80, 60, QImage::Format_RGB32));
    auto *overlay = t.child<VideoOverlayWidget>("videoOverlay");
    EXPECT_TRUE(overlay->isVisible());
    emit manager->serverErrorReceived(QStringLiteral("no such file"));
    EXPECT_EQ(t.warnings, QStringList{QStringLiteral("Preview Error: Error message: no such file")});
    EXPECT_FALSE(t.dialog.isVisible());
    EXPECT_TRUE(overlay->frame().isNull());
}

// The dialog as the program styles it, playing, and the box a server error brings, in each
// language.
TEST(TimelapsePreviewDlg, PicturesInEnglishAndChinese)
{
    registerWidgetResources();
    // The toggle draws play and pause pictures, not a check box.
    QImage plain[2];
    {
        // The reference pictures are taken before the application has a style sheet, and this
        // dialog is gone before the styled one is made.
        TimelapsePreviewDlg unstyled;
        auto *toggle = unstyled.findChild<QCheckBox *>(QStringLiteral("radioButton_PreviewVideo"));
        for (int checked = 0; checked < 2; ++checked) {
            toggle->setChecked(checked);
            plain[checked] = toggle->grab().toImage();
        }
    }
    qApp->setStyleSheet(programStyleSheet());
    {
        TimelapsePreviewDlg styled;
        auto *toggle = styled.findChild<QCheckBox *>(QStringLiteral("radioButton_PreviewVideo"));
        QImage pictures[2];
        for (int checked = 0; checked < 2; ++checked) {
            toggle->setChecked(checked);
            pictures[checked] = toggle->grab().toImage();
            // Both states have to differ from their plain picture, and below from each other, so a
            // style rule that covers one state alone does not pass.
            EXPECT_NE(pictures[checked], plain[checked]) << checked;
        }
        EXPECT_NE(pictures[0], pictures[1]);
    }
    QImage frame(800, 600, QImage::Format_RGB32);
    QPainter painter(&frame);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(70, 110, 150));
    sky.setColorAt(1, QColor(150, 120, 90));
    painter.fillRect(frame.rect(), sky);
    painter.fillRect(QRect(250, 300, 300, 120), QColor(190, 160, 110));
    // Ends the painting before the image is handed on, as a painter must not be active on an image
    // that others use.
    painter.end();
    for (const char *language : {"en", "zh_CN"}) {
        QTranslator chinese;
        if (QByteArray(language) == "zh_CN") {
            ASSERT_TRUE(chinese.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
            // Installed before the dialog is built, so that the texts looked up during
            // construction are translated. English is the source language and needs no translator.
            QCoreApplication::installTranslator(&chinese);
        }
        TimelapseDialog t;
        t.dialog.setWindowTitle(QStringLiteral("20261219_timelapse.avi"));
        t.dialog.show();
        t.duration(125000);
        emit t.dialog.previewManager()->frameReady(frame);
        emit t.dialog.previewManager()->playStateChanged(VideoPreviewManager::Playing);
        QCoreApplication::processEvents();
        // 0.4 of 125 s puts the saved picture at 00:00:50 of 00:02:05.
        t.dialog.onPreviewProgressChanged(0.4f);
        fenrik::test::savePng(&t.dialog, QStringLiteral("timelapse_preview_%1.png").arg(QLatin1String(language)));
        // A title set by the caller survives showing and playing; a dialog without one has the
        // translated default.
        EXPECT_EQ(t.dialog.windowTitle(), QStringLiteral("20261219_timelapse.avi"));
        EXPECT_EQ(TimelapsePreviewDlg().windowTitle(),
                  QCoreApplication::translate("TimelapsePreviewDlg", "Timelapse preview"));

        QString title, text;
        // Replaces the recorder of TimelapseDialog to get title and text apart, which then fill a
        // real message box for the second picture.
        t.dialog.setWarningBox([&](QWidget *, const QString &ti, const QString &te) {
            title = ti;
            text = te;
        });
        emit t.dialog.previewManager()->serverErrorReceived(QStringLiteral("file not found"));
        MyMessageBox box(MyMessageBox::Warning, title, text, QMessageBox::Ok, &t.dialog);
        box.show();
        QCoreApplication::processEvents();
        fenrik::test::savePng(&box, QStringLiteral("timelapse_preview_error_%1.png").arg(QLatin1String(language)));
        QCoreApplication::removeTranslator(&chinese);
    }
    // The style sheet belongs to the whole application and would carry over into later tests.
    qApp->setStyleSheet(QString());
}

// The seek release and the speed-up debounce on a clock the test moves.
TEST(TimelapsePreviewDlg, ProgressWaitsForTheSeekReleaseAndItsAcknowledgementAndSpeedUpIsDebounced)
{
    // Another test's click may still be debounced on the system clock.
    ASSERT_TRUE(fenrik::test::waitUntil([] { return !TimelapsePreviewDlg::speedUpBusy(); }));
    fenrik::test::ManualLinkClock clock;
    TimelapseDialog t;
    // Set before the first click, so that both the seek release and the debounce run on the manual
    // clock.
    t.dialog.setClock(&clock);
    t.dialog.show();
    t.duration(100000);
    QSlider *slider = t.slider();
    slider->setValue(500);
    t.child<QPushButton>("btnPlaySpeedDown")->click();
    EXPECT_EQ(slider->value(), 300);
    // After a seek, progress is held until two things have happened: the release time has passed
    // and the machine has acknowledged. Here the acknowledgement comes first, so 0.75 is ignored
    // up to the last millisecond and taken right after it.
    t.dialog.onSeekAcknowledged();
    t.dialog.onPreviewProgressChanged(0.75f);
    clock.advance(TimelapsePreviewDlg::kSeekReleaseMs - 1);
    t.dialog.onPreviewProgressChanged(0.75f);
    EXPECT_EQ(slider->value(), 300);
    // Value 300 of 1000 over 100 s, the target of the seek and not the reported 75 s.
    EXPECT_EQ(t.current(), QStringLiteral("00:00:30"));
    clock.advance(1);
    t.dialog.onPreviewProgressChanged(0.75f);
    EXPECT_EQ(slider->value(), 750);
    EXPECT_EQ(t.current(), QStringLiteral("00:01:15"));

    // Released but not acknowledged: still held.
    t.child<QPushButton>("btnPlaySpeedDown")->click();
    clock.advance(TimelapsePreviewDlg::kSeekReleaseMs);
    t.dialog.onPreviewProgressChanged(0.2f);
    // The other order: 750 less 200 is 550, and the passed time alone does not let 0.2 through
    // until the acknowledgement comes.
    EXPECT_EQ(slider->value(), 550);
    t.dialog.onSeekAcknowledged();
    t.dialog.onPreviewProgressChanged(0.2f);
    EXPECT_EQ(slider->value(), 200);

    QPushButton *speedUp = t.child<QPushButton>("btnPlaySpeedUp");
    speedUp->click();
    EXPECT_EQ(slider->value(), 400);
    clock.advance(TimelapsePreviewDlg::kSpeedUpDebounceMs - 1);
    speedUp->click();
    EXPECT_EQ(slider->value(), 400);
    // The ignored click did not restart the debounce: it ends counted from the first click, and
    // the next one moves 400 to 600.
    clock.advance(1);
    speedUp->click();
    EXPECT_EQ(slider->value(), 600);
    // The busy state is static and shared by all dialogs, so it is run out here before the manual
    // clock goes away.
    clock.advance(TimelapsePreviewDlg::kSpeedUpDebounceMs);
    EXPECT_FALSE(TimelapsePreviewDlg::speedUpBusy());
}

} // namespace
