#pragma once

#include <QElapsedTimer>
#include <QString>

// Logs how long a scope took: "<label> 耗时: <ms> ms" when it ends.
class ScopedTimer
{
public:
    explicit ScopedTimer(const QString &label);
    ~ScopedTimer();
    ScopedTimer(const ScopedTimer &) = delete;
    ScopedTimer &operator=(const ScopedTimer &) = delete;

private:
    QString m_strLabel;
    QElapsedTimer m_timer;
};
