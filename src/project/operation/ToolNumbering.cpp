/*
 * Keeps a tool under one number wherever it appears in the project's paths, and different tools
 * under different numbers where it can. Tools are matched by an identity key, not by pointer,
 * since each path holds its own tool objects. Some functions choose or apply numbers, others only
 * look for clashes; harmonizeToolNumbers() and applyToolNumber() also refresh the label in the
 * path name, while assignToolNumber() leaves that to its caller. Where records disagree about a
 * tool's number, the first one met wins, so the order of the path list matters.
 */
#include "operation/ToolNumbering.h"

#include "DesignItem.h"
#include "Paths.h"
#include "ProjectData.h"
#include "Tool.h"

#include <QRegularExpression>

#include <map>
#include <set>

namespace {

const QLatin1String kKeySeparator("|");

using KeySet = std::set<QString>;

bool isAssigned(int number)
{
    // Zero and negative numbers mean that the tool has no number yet.
    return number > 0;
}

// The label formatToolNumbers() writes, at the very start of a name. Only this
// is replaced, so brackets the user typed later in the name survive.
const QRegularExpression &leadingLabel()
{
    // Accepts digits, commas and minus signs after the T, so "[T1,2]" and "[T]" match but "[Top]"
    // does not.
    static const QRegularExpression pattern(QStringLiteral("^\\[T[-0-9,]*\\]"));
    return pattern;
}

int smallestUnused(const std::map<int, KeySet> &numberKeys)
{
    // Numbers start at 1 and gaps are filled: with 1, 2 and 4 taken the result is 3.
    int number = 1;
    while (numberKeys.count(number) != 0 && !numberKeys.at(number).empty())
        ++number;
    return number;
}

} // namespace

QList<Paths *> allProjectPaths(const ProjectData &project)
{
    QList<Paths *> result;
    const auto &items = project.designItems;
    for (const auto &entry : items) {
        if (!entry.second)
            continue;
        const QList<Paths *> list = entry.second->getPathList();
        for (Paths *path : list) {
            if (path)
                result.append(path);
        }
    }
    return result;
}

QString toolIdentityKey(const Tool &tool)
{
    // The id wins when there is one. Otherwise a tool named "Rough" of type 1 gets the key
    // "Rough|1", so two tools without ids but with equal name and type count as the same tool.
    const QString id = tool.getId();
    if (!id.isEmpty())
        return id;
    return tool.getToolName() + kKeySeparator + QString::number(tool.getToolType());
}

QString toolIdentityKeyOrEmpty(const Tool *tool)
{
    return tool ? toolIdentityKey(*tool) : QString();
}

bool hasToolIdentity(const Tool *tool)
{
    // A tool without a name takes no part in numbering, even if it has an id.
    return tool && !tool->getToolName().isEmpty();
}

int assignToolNumber(const QList<Paths *> &paths, Tool *tool, const Tool *replacedTool,
                     const Paths *skipPath, const QList<Tool *> *extraTools)
{
    if (!hasToolIdentity(tool))
        return 0;

    // The numbers the caller is about to set override what the records hold.
    std::map<QString, int> pendingNumbers;
    if (extraTools) {
        for (const Tool *extra : *extraTools) {
            // The tool being replaced is on its way out, so its number must not be treated as
            // planned.
            if (extra != replacedTool && hasToolIdentity(extra))
                pendingNumbers[toolIdentityKey(*extra)] = extra->getToolNumber();
        }
    }

    std::map<QString, int> firstNumberOfKey;
    std::map<int, KeySet> keysOfNumber;
    auto collect = [&](const Tool *other) {
        if (other == tool || other == replacedTool || !hasToolIdentity(other))
            return;
        const QString key = toolIdentityKey(*other);
        const auto pending = pendingNumbers.find(key);
        const int number =
            pending != pendingNumbers.end() ? pending->second : other->getToolNumber();
        // Tested after the pending number is applied: a tool about to lose its number no longer
        // reserves the one its record holds.
        if (!isAssigned(number))
            return;
        // emplace() keeps the first number found for a key, while the line below notes every
        // number under which the key occurs.
        firstNumberOfKey.emplace(key, number);
        keysOfNumber[number].insert(key);
    };
    for (const Paths *path : paths) {
        if (!path || path == skipPath)
            continue;
        const QList<Tool *> tools = path->getTools();
        for (const Tool *other : tools)
            collect(other);
    }
    if (extraTools) {
        for (const Tool *extra : *extraTools)
            collect(extra);
    }

    const QString ownKey = toolIdentityKey(*tool);
    int chosen = 0;
    const auto known = firstNumberOfKey.find(ownKey);
    // Order of preference: the number this tool already has elsewhere, then the replaced tool's
    // number if no other tool holds it, then the smallest free one.
    if (known != firstNumberOfKey.end() && isAssigned(known->second)) {
        chosen = known->second;
    } else if (hasToolIdentity(replacedTool) && isAssigned(replacedTool->getToolNumber()) &&
               keysOfNumber[replacedTool->getToolNumber()].empty()) {
        chosen = replacedTool->getToolNumber();
    } else {
        chosen = smallestUnused(keysOfNumber);
    }
    tool->setToolNumber(chosen);

    // Returns 1 when a different tool shares the chosen number. That can only follow from reusing
    // a known number, as the other two choices pick numbers nobody holds: with A and B both stored
    // as 2, assigning A gives 2 and returns 1.
    KeySet others = keysOfNumber[chosen];
    others.erase(ownKey);
    return others.empty() ? 0 : 1;
}

void harmonizeToolNumbers(const QList<Paths *> &paths, Paths *path)
{
    if (!path)
        return;

    // Numbers in the other paths are fixed; only the tools of the given path are changed to fit
    // them.
    std::map<QString, int> numberOfKey;
    std::set<int> used;
    for (const Paths *other : paths) {
        if (!other || other == path)
            continue;
        const QList<Tool *> tools = other->getTools();
        for (const Tool *tool : tools) {
            if (!hasToolIdentity(tool) || !isAssigned(tool->getToolNumber()))
                continue;
            numberOfKey.emplace(toolIdentityKey(*tool), tool->getToolNumber());
            used.insert(tool->getToolNumber());
        }
    }

    bool changed = false;
    int searchStart = 1;
    const QList<Tool *> tools = path->getTools();
    for (Tool *tool : tools) {
        if (!hasToolIdentity(tool))
            continue;
        const QString key = toolIdentityKey(*tool);
        const auto known = numberOfKey.find(key);
        int chosen = 0;
        // Example: elsewhere A is 1 and B is 2, and this path holds A=5, C=2, D=3. A takes 1, C
        // finds 2 used and moves to 3, and D then finds 3 used and moves to 4.
        if (known != numberOfKey.end() && isAssigned(known->second)) {
            chosen = known->second;
        } else if (isAssigned(tool->getToolNumber()) && used.count(tool->getToolNumber()) == 0) {
            chosen = tool->getToolNumber();
        } else {
            chosen = searchStart;
            while (used.count(chosen) != 0)
                ++chosen;
            // Numbers are only ever added to the used set, so the next search can start here
            // instead of at 1.
            searchStart = chosen;
        }
        // Recorded at once, so a second tool with the same key later in this path gets the same
        // number.
        numberOfKey[key] = chosen;
        used.insert(chosen);
        if (tool->getToolNumber() != chosen) {
            tool->setToolNumber(chosen);
            changed = true;
        }
    }
    if (changed)
        refreshToolNumberLabel(path);
}

int applyToolNumber(const QList<Paths *> &paths, const QString &key, int number)
{
    if (key.isEmpty())
        return 0;
    int changedPaths = 0;
    for (Paths *path : paths) {
        if (!path)
            continue;
        bool changed = false;
        const QList<Tool *> tools = path->getTools();
        std::size_t passIndex = 0; // passTools leave out null tools
        for (Tool *tool : tools) {
            if (!tool)
                continue;
            if (hasToolIdentity(tool) && toolIdentityKey(*tool) == key &&
                tool->getToolNumber() != number) {
                // Calculated passes stay valid for the same tool under its new number.
                const std::vector<Tool> &made = path->passTools();
                // The pass is renumbered only if it was made with this very tool under its old
                // number; a pass that has already drifted from the tool list is left alone.
                if (passIndex < made.size() && toolIdentityKey(made[passIndex]) == key &&
                    made[passIndex].getToolNumber() == tool->getToolNumber())
                    path->setPassToolNumber(passIndex, number);
                // Must come after the pass check, which compares against the old number; set
                // earlier, the pass would no longer match and would keep the old one.
                tool->setToolNumber(number);
                changed = true;
            }
            // Advances for every non-null tool, matching or not, to stay in step with passTools().
            ++passIndex;
        }
        if (changed) {
            refreshToolNumberLabel(path);
            ++changedPaths;
        }
    }
    return changedPaths;
}

int findToolNumberElsewhere(const QList<Paths *> &paths, const QString &key, const Tool *skipTool,
                            const Paths *skipPath)
{
    if (key.isEmpty())
        return -1;
    for (const Paths *path : paths) {
        if (!path || path == skipPath)
            continue;
        const QList<Tool *> tools = path->getTools();
        for (const Tool *tool : tools) {
            if (tool == skipTool || !hasToolIdentity(tool))
                continue;
            // A matching tool without a number does not end the search; a later path may still
            // have one.
            if (toolIdentityKey(*tool) == key && isAssigned(tool->getToolNumber()))
                return tool->getToolNumber();
        }
    }
    return -1;
}

bool isToolNumberTakenByOther(const QList<Paths *> &paths, const QString &key, int number,
                              const Tool *skipTool)
{
    if (key.isEmpty() || !isAssigned(number))
        return false;
    for (const Paths *path : paths) {
        if (!path)
            continue;
        const QList<Tool *> tools = path->getTools();
        for (const Tool *tool : tools) {
            if (tool == skipTool || !hasToolIdentity(tool))
                continue;
            // The same tool under this number in several paths is no clash; only a different key
            // is.
            if (tool->getToolNumber() == number && toolIdentityKey(*tool) != key)
                return true;
        }
    }
    return false;
}

ToolNumberConflictReport checkToolNumberConflicts(const QList<Paths *> &paths,
                                                  const QList<Tool *> &tools, const Paths *skipPath)
{
    std::map<QString, int> plannedNumbers;
    std::map<int, KeySet> keysOfNumber;
    for (const Tool *tool : tools) {
        if (!hasToolIdentity(tool))
            continue;
        const QString key = toolIdentityKey(*tool);
        // Unassigned numbers are kept too, so a planned 0 still overrides what the paths hold.
        plannedNumbers[key] = tool->getToolNumber();
        if (isAssigned(tool->getToolNumber()))
            keysOfNumber[tool->getToolNumber()].insert(key);
    }

    ToolNumberConflictReport report;
    for (Paths *path : paths) {
        if (!path || path == skipPath)
            continue;
        const QList<Tool *> pathTools = path->getTools();
        for (const Tool *tool : pathTools) {
            if (!hasToolIdentity(tool))
                continue;
            const QString key = toolIdentityKey(*tool);
            const auto planned = plannedNumbers.find(key);
            // Judges the paths as if the planned numbers were already applied. With A planned as 2
            // and a path holding A=1 and B=2, the path is reported for A's change and 2 then
            // belongs to both A and B, which is a conflict.
            const int number =
                planned != plannedNumbers.end() ? planned->second : tool->getToolNumber();
            // Lists each path once, however many of its tools would change; this is independent of
            // the conflict flag.
            if (number != tool->getToolNumber() && !report.paths.contains(path))
                report.paths.append(path);
            if (isAssigned(number))
                keysOfNumber[number].insert(key);
        }
    }
    for (const auto &entry : keysOfNumber) {
        if (entry.second.size() >= 2) {
            report.conflict = true;
            break;
        }
    }
    return report;
}

void refreshToolNumberLabel(Paths *path)
{
    if (!path)
        return;
    // Built from the path's current numbers, so call this after they have been set.
    const QString label = path->formatToolNumbers();
    const QString name = path->getPathName();
    const QRegularExpressionMatch match = leadingLabel().match(name);
    // With the new label "[T3]", "[T1,2]Pocket" becomes "[T3]Pocket". An empty label removes the
    // old one here, and a name that has no label stays unchanged when there is none to add.
    if (match.hasMatch())
        path->setPathName(label + name.mid(match.capturedLength()));
    else if (!label.isEmpty())
        path->setPathName(label + name);
}
