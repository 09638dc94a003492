#pragma once

// The toolpaths that machine registration pins the user turned into editable geometry: when
// pins are deleted, moved or made again outside the board pages, each such toolpath keeps the
// objects the user gave it that still exist. The tracker remembers, per toolpath, the list the
// user last set and the filtered list it last wrote, so a hand-made change is taken as the
// user's new list and an object that comes back (an undone deletion) returns. Plain values;
// any thread, one caller.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class PcbPinToolpathTracker
{
public:
    struct Toolpath
    {
        std::string id;
        std::vector<std::string> objects;
    };
    struct Update
    {
        std::string id;
        std::vector<std::string> objects;
    };

    // Forgets every toolpath: the next pass takes each one's objects as the user's.
    void clear();
    bool isEmpty() const { return m_user.empty() && m_applied.empty(); }

    // One pass after the pins changed: every toolpath that selected a pin (or was followed
    // before) gets the user's objects that exist, in order. A toolpath that never selected a
    // pin is left alone.
    std::vector<Update> sync(const std::set<std::string> &pinIds,
                             const std::vector<Toolpath> &toolpaths,
                             const std::function<bool(const std::string &)> &exists);

private:
    std::map<std::string, std::vector<std::string>> m_user;
    std::map<std::string, std::vector<std::string>> m_applied;
};
