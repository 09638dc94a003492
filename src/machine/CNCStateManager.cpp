#include "machine/CNCStateManager.h"

// Skeleton: the status model is being filled in.
CNCStateManager &CNCStateManager::instance()
{
    static CNCStateManager *manager = new CNCStateManager();
    return *manager;
}

CNCStateManager::CNCStateManager() = default;

CNCStatus CNCStateManager::machineStatus() const
{
    return CNCStatus();
}

QString CNCStateManager::configValue(const QString &key, const QString &defaultValue) const
{
    Q_UNUSED(key)
    return defaultValue;
}

void CNCStateManager::onStatusPacket(const QByteArray &text)
{
    Q_UNUSED(text)
}

bool CNCStateManager::loadConfigFile(const QString &path)
{
    Q_UNUSED(path)
    return false;
}
