#pragma once

#include "MachineSettings.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QSettings;

// Store of the machine modules' tuning values: "cnc_controller.ini" (INI
// format) in the per-user configuration folder. The program only reads it; a
// value edited in by hand overrides the built-in default. Used on the GUI
// thread; no locks of its own.
class ConfigManager : public QObject
{
    Q_OBJECT

public:
    using KeyCallback = std::function<void(const QVariant &value)>;

    static constexpr char FILE_NAME[] = "cnc_controller.ini";

    // The process-wide store, created on first use (any thread).
    static ConfigManager &instance();

    // Opens "cnc_controller.ini" in the application configuration folder
    // (the data folder when there is none), creating the folder.
    explicit ConfigManager(QObject *parent = nullptr);
    ~ConfigManager() override;

    // The stored value, or defaultValue when the key is absent.
    QVariant value(const QByteArray &key, const QVariant &defaultValue = QVariant()) const;
    // The stored value converted to int, double or bool; the default when the
    // key is absent or its value does not convert (a number out of range or
    // not finite does not convert either). Other types do not link.
    template <typename T>
    T valueAs(const QByteArray &key, T defaultValue) const;
    template <typename T>
    T valueAs(const MachineSetting<T> &setting) const
    {
        return valueAs<T>(QByteArray(setting.key), setting.defaultValue);
    }

    // Stores and writes the file, emits configChanged, then runs the key's callback.
    void setValue(const QByteArray &key, const QVariant &value);
    // One callback per key; a later one replaces it.
    void addKeyCallback(const QByteArray &key, KeyCallback callback);
    void beginGroup(const QByteArray &prefix);
    void endGroup();
    // Writes pending changes and re-reads the file.
    bool sync();
    // Switches to the INI file at path; false, keeping the current one, when
    // no file exists there. Callbacks stay.
    bool loadFromFile(const QString &path);

signals:
    void configChanged(QString key, QVariant value);

private:
    QSettings *settings = nullptr;
    QHash<QByteArray, KeyCallback> keyCallbacks;
};

template <>
int ConfigManager::valueAs<int>(const QByteArray &key, int defaultValue) const;
template <>
double ConfigManager::valueAs<double>(const QByteArray &key, double defaultValue) const;
template <>
bool ConfigManager::valueAs<bool>(const QByteArray &key, bool defaultValue) const;
