/*
 * Backs the tuning store with a QSettings INI file and turns its loosely typed values into checked
 * int, double and bool. Each valueAs specialization sends the raw QVariant through a converter
 * that yields nothing on failure, and the caller's default then takes over. A write goes into
 * QSettings, out to disk, then to the signal's listeners and last to the key's callback.
 */
#include "ConfigManager.h"

#include <platform/AppDataPaths.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

std::optional<int> toInt(const QVariant &v)
{
    const int type = v.userType();
    if (type == QMetaType::Int)
        return v.toInt();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        // QVariant would round without a range check.
        const double d = v.toDouble();
        // NaN compares false with both bounds, so isfinite has to catch it. At the upper end
        // 2147483647.4 passes and rounds to INT_MAX, while 2147483647.5 would round past it and is
        // refused.
        if (!std::isfinite(d) || d < double(std::numeric_limits<int>::min()) - 0.5
            || d >= double(std::numeric_limits<int>::max()) + 0.5)
            return std::nullopt;
        return int(std::lround(d));
    }
    // Read 64 bits wide: QVariant's own int conversion of a text keeps only
    // the low 32 bits of a larger number.
    bool ok = false;
    const qlonglong wide = v.toLongLong(&ok);
    // Text "3000000000" parses but does not fit an int, so it yields nothing; "abc" already leaves
    // ok false.
    if (!ok || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(wide);
}

std::optional<double> toDouble(const QVariant &v)
{
    bool ok = v.userType() == QMetaType::Double;
    const double d = ok ? v.toDouble() : v.toDouble(&ok);
    // A NaN limit would let every position pass its bounds check.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<bool> toBool(const QVariant &v)
{
    if (v.userType() == QMetaType::Bool)
        return v.toBool();
    // convert() changes the variant in place, hence the copy of the const argument.
    QVariant copy = v;
    if (!copy.convert(QMetaType::Bool))
        return std::nullopt;
    return copy.toBool();
}

} // namespace

ConfigManager &ConfigManager::instance()
{
    static ConfigManager manager;
    return manager;
}

ConfigManager::ConfigManager(QObject *parent) : QObject(parent)
{
    const QString folder = AppDataPaths::configDir();
    QDir().mkpath(folder);
    // Owned through the QObject parent, so the destructor has nothing to delete.
    settings = new QSettings(QDir(folder).filePath(QString::fromLatin1(FILE_NAME)),
                             QSettings::IniFormat, this);
}

ConfigManager::~ConfigManager() = default;

QVariant ConfigManager::value(const QByteArray &key, const QVariant &defaultValue) const
{
    return settings->value(QString::fromUtf8(key), defaultValue);
}

template <>
int ConfigManager::valueAs<int>(const QByteArray &key, int defaultValue) const
{
    return toInt(value(key, defaultValue)).value_or(defaultValue);
}

template <>
double ConfigManager::valueAs<double>(const QByteArray &key, double defaultValue) const
{
    return toDouble(value(key, defaultValue)).value_or(defaultValue);
}

template <>
bool ConfigManager::valueAs<bool>(const QByteArray &key, bool defaultValue) const
{
    return toBool(value(key, defaultValue)).value_or(defaultValue);
}

void ConfigManager::setValue(const QByteArray &key, const QVariant &value)
{
    const QString name = QString::fromUtf8(key);
    settings->setValue(name, value);
    settings->sync();
    emit configChanged(name, value);
    // An empty std::function throws when called, so a key registered without a real callback is
    // skipped.
    const auto it = keyCallbacks.constFind(key);
    if (it != keyCallbacks.cend() && it.value())
        it.value()(value);
}

void ConfigManager::addKeyCallback(const QByteArray &key, KeyCallback callback)
{
    keyCallbacks.insert(key, std::move(callback));
}

void ConfigManager::beginGroup(const QByteArray &prefix)
{
    settings->beginGroup(QString::fromUtf8(prefix));
}

void ConfigManager::endGroup()
{
    settings->endGroup();
}

bool ConfigManager::sync()
{
    settings->sync();
    return true;
}

bool ConfigManager::loadFromFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    // Deleted only once the new path is known to exist. The QSettings destructor writes unsaved
    // changes to the old file, and an open group ends with the old object.
    delete settings;
    settings = new QSettings(path, QSettings::IniFormat, this);
    return true;
}
