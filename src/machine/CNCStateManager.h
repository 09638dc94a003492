#pragma once

#include "machine/CNCStatus.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// Process-wide machine status model. Getters return copies.
class CNCStateManager : public QObject
{
    Q_OBJECT

public:
    static CNCStateManager &instance();

    CNCStatus machineStatus() const;
    QString configValue(const QString &key, const QString &defaultValue = QString()) const;

    void onStatusPacket(const QByteArray &text);
    bool loadConfigFile(const QString &path);

private:
    CNCStateManager();
};
