/*
 * Changes environment variables and puts them back when the object ends. Before a change the old
 * value is saved once per object, and a list of live objects lets isChanged() tell whether one of
 * them has touched a variable. Nested objects must end in reverse order, because each restores
 * what it found.
 */
#include "support/ScopedEnvironment.h"

#include <algorithm>

namespace fenrik::test {

namespace {

std::vector<const ScopedEnvironment *> &liveEnvironments()
{
    static std::vector<const ScopedEnvironment *> live;
    return live;
}

} // namespace

ScopedEnvironment::ScopedEnvironment()
{
    liveEnvironments().push_back(this);
}

ScopedEnvironment::ScopedEnvironment(const QMap<QString, QString> &values) : ScopedEnvironment()
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        set(it.key().toUtf8(), it.value().toUtf8());
}

ScopedEnvironment::~ScopedEnvironment()
{
    // wasSet separates a variable that was empty from one that did not exist; the latter is
    // removed again.
    for (const Saved &saved : m_saved) {
        if (saved.wasSet)
            qputenv(saved.name.constData(), saved.value);
        else
            qunsetenv(saved.name.constData());
    }
    auto &live = liveEnvironments();
    live.erase(std::find(live.begin(), live.end(), this));
}

void ScopedEnvironment::set(const QByteArray &name, const QByteArray &value)
{
    // Must come before the change, or the new value would be saved as the old one.
    save(name);
    qputenv(name.constData(), value);
}

void ScopedEnvironment::unset(const QByteArray &name)
{
    save(name);
    qunsetenv(name.constData());
}

bool ScopedEnvironment::isChanged(const QByteArray &name)
{
    for (const ScopedEnvironment *environment : liveEnvironments()) {
        for (const Saved &saved : environment->m_saved) {
            if (saved.name == name)
                return true;
        }
    }
    return false;
}

void ScopedEnvironment::save(const QByteArray &name)
{
    // Only the value from before the first change is kept.
    const bool known = std::any_of(m_saved.cbegin(), m_saved.cend(),
                                   [&name](const Saved &saved) { return saved.name == name; });
    // After set("A", "1") and set("A", "2") the saved value is still the one from before "1".
    if (!known)
        m_saved.push_back(
            {name, qEnvironmentVariableIsSet(name.constData()), qgetenv(name.constData())});
}

} // namespace fenrik::test
