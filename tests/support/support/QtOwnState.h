#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace fenrik::test {

// Qt takes some folders once a process, from the environment the first test set: the shader
// cache's from the cache home, and QSettings' (where Qt's file dialogs keep their state) from
// the config home. It would write there again after that test has removed its folders. Made
// before the application object, kept until the application has gone.
class QtOwnState
{
public:
    QtOwnState()
    {
        QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, m_settings.path());
    }
    QtOwnState(const QtOwnState &) = delete;
    QtOwnState &operator=(const QtOwnState &) = delete;

private:
    QTemporaryDir m_settings;
};

} // namespace fenrik::test
