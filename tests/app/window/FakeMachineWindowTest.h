#pragma once

// The main window on the X screen with an empty HOME, connected through the Device page's
// clicks to the fake machine program on a port the system chooses.
#include "WindowTestSupport.h"

#include "fake/FakeMachineProcess.h"

#include <control/ControlWidget.h>
#include <control/devices/AddDeviceDlg.h>
#include <control/devices/DevicesConnectDlg.h>
#include <machine/CNCStateManager.h>
#include <machine/session/MachineController.h>
#include <widgets/BlockingConfirmDialog.h>

#include <support/ScopedEnvironment.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace fenrik::test {

// Clicks the widget, which must be there and enabled, as a user does.
inline void clickEnabled(QWidget *widget)
{
    ASSERT_TRUE(widget);
    ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// The child of that name once it shows, or the last one found.
template <typename T>
T *shownChild(QWidget *parent, const char *name)
{
    T *found = nullptr;
    waitUntil([&] {
        found = parent->findChild<T *>(QLatin1String(name));
        return found && found->isVisible();
    });
    return found;
}

inline QString labelText(QWidget *parent, const char *name)
{
    const auto *widget = parent->findChild<QLabel *>(QLatin1String(name));
    return widget ? widget->text() : QString();
}

// Through the window's Device page, the device popup and the address dialog to a click on
// Connect for the machine at `address`, as a user connects.
inline void clickConnectTo(QWidget *window, const QString &address)
{
    clickEnabled(window->findChild<QPushButton *>(QStringLiteral("btnControl")));
    ControlWidget *control = window->findChild<ControlWidget *>();
    ASSERT_TRUE(control);
    ASSERT_TRUE(waitUntil([&] { return control->isVisible(); }));
    clickEnabled(control->findChild<QWidget *>(QStringLiteral("widget_Containers_Info")));
    auto *devices = shownChild<DevicesConnectDlg>(control, "DevicesConnectDlg");
    ASSERT_TRUE(devices);
    clickEnabled(devices->findChild<QPushButton *>(QStringLiteral("btnBrdrAddDevice")));
    auto *add = shownChild<AddDeviceDlg>(control, "AddDeviceDlg");
    ASSERT_TRUE(add);
    clickEnabled(add->findChild<QPushButton *>(QStringLiteral("btnIPConnect")));
    auto *form = shownChild<QDialog>(add, "dialogAddressForm");
    ASSERT_TRUE(form);
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("lineEdit")), address);
    clickEnabled(form->findChild<QPushButton *>(QStringLiteral("btnMainConnect")));
}

// The window's Device page connected to the machine at `address` by clickConnectTo, which then
// shows the machine in `state`; `boxes` tells what went wrong.
inline void connectAddressByClicks(QWidget *window, const QString &address, const QStringList &boxes,
                                   const QString &state = QStringLiteral("Idle"))
{
    ControlWidget *control = window->findChild<ControlWidget *>();
    ASSERT_TRUE(control);
    QSignalSpy finished(control->machineController(), &MachineController::initSequenceFinished);
    ASSERT_NO_FATAL_FAILURE(clickConnectTo(window, address));
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, 30000)) << boxes.join('\n').toStdString();
    ASSERT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(1).toString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return labelText(control, "lblDeviceState") == state; }))
        << labelText(control, "lblDeviceState").toStdString();
}

class FakeMachineWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        environment.set("HOME", QFile::encodeName(home.path()));
        CNCStateManager::instance().resetStatus();
        WindowTest::SetUp();
        window->resize(1280, 800);
        window->show();
        // Confirmations are given; message boxes are noted and closed.
        QObject::connect(&watch, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *confirm = qobject_cast<BlockingConfirmDialog *>(modal)) {
                confirm->confirmButton()->click();
                return;
            }
            auto *box = qobject_cast<MyMessageBox *>(modal);
            if (box && box->isVisible()) {
                boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                box->close();
            }
        });
        watch.start(10);
    }

    void TearDown() override
    {
        watch.stop();
        WindowTest::TearDown();
        CNCStateManager::instance().resetStatus();
    }

    static void click(QWidget *widget) { clickEnabled(widget); }

    ControlWidget *control() const { return window->findChild<ControlWidget *>(); }

    QString label(const char *name) const { return labelText(control(), name); }

    // The fake machine (with `options` besides its card and a quick clock) on a port of the
    // system's, connected through the device popup and the address dialog as a user connects.
    void connectByClicks(const QStringList &options = {})
    {
        ASSERT_NO_FATAL_FAILURE(startFake(options));
        connectAddressByClicks(window, fake.tcpAddress(), boxes);
    }

    // The fake machine (with `options` besides its card and a quick clock) on a port of the
    // system's, not yet connected.
    void startFake(const QStringList &options = {})
    {
        ASSERT_TRUE(fake.start(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--line-ms"),
                                           QStringLiteral("20"), QStringLiteral("--sd"), card.filePath(QStringLiteral("sd"))}
                               + options))
            << fake.errorText().toStdString();
    }

    // Waits for `count` more status reports of the machine's.
    bool reports(int count)
    {
        QSignalSpy spy(&CNCStateManager::instance(), &CNCStateManager::sigStatusUpdated);
        return waitUntil([&] { return spy.count() >= count; }, 20000);
    }

    CNCStatus status() const { return CNCStateManager::instance().machineStatus(); }

    QTemporaryDir home;
    ScopedEnvironment environment;
    QTemporaryDir card;
    FakeMachineProcess fake{builtFile(FENRIK_FAKE_MACHINE)};
    QTimer watch;
    QStringList boxes;
};

} // namespace fenrik::test
