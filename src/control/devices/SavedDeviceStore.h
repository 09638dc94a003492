#pragma once

#include "DeviceEntry.h"

#include <QList>
#include <QString>

// The saved Wi-Fi machines: the table t_MyDeviceList in the library database and the device
// list's copy of it. The table changes first; the copy only after the statement succeeded.
// Writes use a connection of the calling thread; creation and loading the default connection.
// The copy is the GUI thread's alone.
class SavedDeviceStore
{
public:
    static constexpr char kTable[] = "t_MyDeviceList";
    static constexpr char kConnectionPrefix[] = "qt_sql_connection_";

    // Creates the table when it is missing and adds the serial-number column to a table saved
    // without it; false when it cannot be had.
    static bool initDeviceDatabase();
    // Reads the table into the copy, sorted by name; false when the table cannot be had.
    bool load();
    bool isLoaded() const { return m_bLoaded; }
    void setLoaded(bool loaded) { m_bLoaded = loaded; }

    // An empty serial number leaves the stored one as it is.
    void saveDevice(const QString &name, const QString &address,
                    const QString &serialNumber = QString());
    void updateDeviceIP(const QString &name, const QString &address,
                        const QString &serialNumber = QString());
    void deleteDevice(const QString &name);

    const QList<DeviceEntry> &devices() const { return m_devices; }
    // The copy's entry of that name, or null.
    const DeviceEntry *find(const QString &name) const;
    // "qt_sql_connection_" and the calling thread's id.
    static QString threadConnectionName();

private:
    QList<DeviceEntry> m_devices;
    bool m_bLoaded = false;
};
