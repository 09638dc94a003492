/*
 * Each pass compares a toolpath's current objects with the list returned for it last time and
 * filters the new list afresh from the user's own, so repeated passes never wear down what the
 * user chose.
 */
#include "PcbPinToolpathTracker.h"

#include <algorithm>

void PcbPinToolpathTracker::clear()
{
    m_user.clear();
    m_applied.clear();
}

std::vector<PcbPinToolpathTracker::Update>
PcbPinToolpathTracker::sync(const std::set<std::string> &pinIds,
                            const std::vector<Toolpath> &toolpaths,
                            const std::function<bool(const std::string &)> &exists)
{
    std::vector<Update> updates;
    for (const Toolpath &path : toolpaths) {
        const auto user = m_user.find(path.id);
        const bool selectsPin =
            std::any_of(path.objects.begin(), path.objects.end(),
                        [&pinIds](const std::string &id) { return pinIds.count(id) > 0; });
        if (user == m_user.end() && !selectsPin)
            continue;
        const auto applied = m_applied.find(path.id);
        const std::vector<std::string> &wrote =
            applied == m_applied.end() ? std::vector<std::string>() : applied->second;
        // The list differs from what was written last: the user changed it since.
        if (user == m_user.end() || wrote != path.objects)
            m_user[path.id] = path.objects;
        Update update{path.id, {}};
        for (const std::string &id : m_user[path.id])
            if (exists(id))
                update.objects.push_back(id);
        // With user list {A, P} and P gone, {A} is stored here; if the next pass finds {A}, the
        // user list stays {A, P} and P returns once it exists.
        m_applied[path.id] = update.objects;
        updates.push_back(std::move(update));
    }
    return updates;
}
