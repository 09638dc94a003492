// Choosing objects for an operation: a pick stands for its whole candidate group; and the
// design items' user coordinate systems switched or removed.
#include "DesignAreaController.h"

#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <algorithm>

std::vector<Mesh *> DesignAreaController::toggleCandidateGroup(const std::vector<Mesh *> &picked,
                                                               std::vector<Mesh *> chosen,
                                                               bool toggle) const
{
    if (picked.empty())
        return chosen;
    Mesh *first = picked.front();
    std::vector<Mesh *> group = first ? candidateGroupOf(first) : std::vector<Mesh *>();
    if (group.empty())
        group = picked;
    if (!toggle)
        return group;
    auto isChosen = [&chosen](Mesh *m) {
        return m && std::find(chosen.begin(), chosen.end(), m) != chosen.end();
    };
    if (std::any_of(group.begin(), group.end(), isChosen)) {
        for (Mesh *m : group) {
            const auto at = m ? std::find(chosen.begin(), chosen.end(), m) : chosen.end();
            if (at != chosen.end())
                chosen.erase(at);
        }
        return chosen;
    }
    for (Mesh *m : group)
        if (m && !isChosen(m))
            chosen.push_back(m);
    return chosen;
}

void DesignAreaController::clearChooseCandidates()
{
    chooseCandidateKind = 0;
    candidateGroups.clear();
    candidateGroupIndex.clear();
    circleGroups.clear();
}

void DesignAreaController::activateUserCoordinate(const std::string &uuid, const glm::vec3 &point)
{
    m_scene->setAxisNodeOrigin(uuid, point);
}

void DesignAreaController::removeUserCoordinate(const std::string &uuid)
{
    m_scene->removeAxisNode(uuid);
}
