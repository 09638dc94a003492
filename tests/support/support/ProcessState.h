#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace fenrik::test {

// Gone, or a zombie waiting for its new parent to reap it: either way no longer running.
inline bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

} // namespace fenrik::test
