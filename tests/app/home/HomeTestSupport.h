#pragma once

#include <account/Auth0Manager.h>
#include <account/TokenStore.h>
#include <app/internal/HomeWidget.h>
#include <app/internal/Startup.h>

#include <platform/ProtectedData.h>
#include <platform/AppDataPaths.h>
#include <project/ProjectManager.h>
#include <support/TempAppData.h>
#include <support/Wait.h>
#include <widgets/MyMessageBox.h>
#include <widgets/WidgetResources.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <functional>
#include <memory>

namespace fenrik::test {

inline const QString kHomeSignedOut = QStringLiteral("Login/Register");


// Answers the next MyMessageBox that comes up modally by clicking the
// standard button `code`, and keeps its text. Polls, since the box may open
// inside a call that only returns once it is answered.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(int code) : m_code(code)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this]() { poll(); });
        m_timer.start();
    }

    bool answered() const { return !text.isEmpty(); }
    QString text;
    QString title;
    int boxesSeen = 0;

private:
    void poll()
    {
        auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_lastBox)
            return;
        m_lastBox = box;
        ++boxesSeen;
        text = box->text();
        title = box->windowTitle();
        if (QAbstractButton *button = box->button(m_code))
            button->click();
        else
            box->reject();
    }

    int m_code;
    QTimer m_timer;
    QPointer<MyMessageBox> m_lastBox;
};

// Per-test user folders, an own account manager, a fixed network state and a
// fresh first show.
class HomeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProtectedData::setBackend(ProtectedData::Backend::File);
        HomeWidget::resetFirstShow();
        setNetwork(HomeWidget::NetworkState::Usable);
    }
    void TearDown() override
    {
        auth.reset();
        HomeWidget::setNetworkProbe({});
        ProtectedData::setBackend(ProtectedData::Backend::Automatic);
    }

    // Made on demand so that a test can prepare config.ini first.
    Auth0Manager *account()
    {
        if (!auth)
            auth = std::make_unique<Auth0Manager>();
        return auth.get();
    }
    std::unique_ptr<HomeWidget> makePage()
    {
        return std::make_unique<HomeWidget>(*ProjectManager::instance(), account());
    }

    void setNetwork(HomeWidget::NetworkState state)
    {
        network = state;
        HomeWidget::setNetworkProbe([this]() { return network; });
    }

    static void storeUser(const QString &name)
    {
        QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        settings.setValue(QStringLiteral("UserInfor/user_name"), name);
        settings.setValue(QStringLiteral("UserInfor/user_id"), QStringLiteral("u-17"));
        settings.setValue(QStringLiteral("UserInfor/user_email"), QStringLiteral("a@b.test"));
        settings.setValue(QStringLiteral("UserInfor/auth0_id"), QStringLiteral("idp|17"));
    }
    // The user keys still stored, by key.
    static QStringList storedUserKeys()
    {
        QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("UserInfor"));
        return settings.childKeys();
    }
    // Signed in; expiresIn 0 leaves a stale access token but a live session.
    static void signIn(int expiresIn = 3600)
    {
        TokenStore store;
        store.saveTokens(QStringLiteral("access-1"), QStringLiteral("id-1"),
                         QStringLiteral("refresh-1"), expiresIn);
    }

    TempAppData appData;
    std::unique_ptr<Auth0Manager> auth;
    HomeWidget::NetworkState network = HomeWidget::NetworkState::Usable;
};

// Applies the program's style sheet with the start page's rules and its application font size
// for its lifetime.
class AppStyle
{
public:
    AppStyle() : m_previous(qApp->styleSheet()), m_previousFont(QApplication::font())
    {
        registerWidgetResources();
        HomeWidget::registerResources();
        QFont font = m_previousFont;
        font.setPixelSize(kApplicationFontPixelSize);
        QApplication::setFont(font);
        qApp->setStyleSheet(read(QStringLiteral(":/whiteStyle.qss"))
                            + read(QStringLiteral(":/home.qss")));
    }
    ~AppStyle()
    {
        qApp->setStyleSheet(m_previous);
        QApplication::setFont(m_previousFont);
    }
    AppStyle(const AppStyle &) = delete;
    AppStyle &operator=(const AppStyle &) = delete;

    static QString read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QString m_previous;
    QFont m_previousFont;
};

} // namespace fenrik::test
