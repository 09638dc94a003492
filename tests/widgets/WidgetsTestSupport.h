#pragma once

// Helpers shared by several widget tests.

#include <widgets/MachineValueSource.h>

#include <QMap>
#include <QString>

namespace widgetstest {

// Machine values the test sets, installed as the kit's MachineValueSource while it lives; the
// source installed before comes back afterwards.
class FakeMachineValues : public MachineValueSource
{
public:
    FakeMachineValues() : m_previous(MachineValueSource::installed())
    {
        MachineValueSource::install(this);
    }
    ~FakeMachineValues() override { MachineValueSource::install(m_previous); }
    FakeMachineValues(const FakeMachineValues &) = delete;
    FakeMachineValues &operator=(const FakeMachineValues &) = delete;

    QString configValue(const QString &key, const QString &defaultValue) const override
    {
        return config.value(key, defaultValue);
    }
    bool antiStaticAuto() const override { return antiStatic; }

    QMap<QString, QString> config;
    bool antiStatic = false;

private:
    MachineValueSource *m_previous;
};

} // namespace widgetstest
