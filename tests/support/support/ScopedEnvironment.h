#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <vector>

namespace fenrik::test {

// Sets and unsets environment variables for its lifetime; afterwards each variable it touched
// has its previous value again, or is unset again where it was unset. Not thread-safe, as the
// environment itself is not.
class ScopedEnvironment
{
public:
    ScopedEnvironment();
    // Sets each variable to its value, both taken as UTF-8.
    explicit ScopedEnvironment(const QMap<QString, QString> &values);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    void set(const QByteArray &name, const QByteArray &value);
    void unset(const QByteArray &name);

    // True while a live ScopedEnvironment has set or unset `name`.
    static bool isChanged(const QByteArray &name);

private:
    void save(const QByteArray &name);

    struct Saved
    {
        QByteArray name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

} // namespace fenrik::test
