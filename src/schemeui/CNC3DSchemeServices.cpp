/*
 * Holds the one set of 3D CNC services in use and supplies the default answers, which find
 * nothing. Callers reach it through instance(), and install() swaps it.
 */
#include "CNC3DSchemeServices.h"

#include <project/Tool.h>
#include <workarea/TopClearancePlan.h>

namespace {

std::shared_ptr<CNC3DSchemeServices> &installed()
{
    // Created on first use and never null, as install() replaces null by a default.
    static std::shared_ptr<CNC3DSchemeServices> services = std::make_shared<CNC3DSchemeServices>();
    return services;
}

} // namespace

CNC3DSchemeServices::~CNC3DSchemeServices() = default;

CNC3DSchemeServices &CNC3DSchemeServices::instance()
{
    return *installed();
}

std::shared_ptr<CNC3DSchemeServices>
CNC3DSchemeServices::install(std::shared_ptr<CNC3DSchemeServices> services)
{
    // Keep the returned pointer to put the old services back later; references from instance() may
    // depend on it.
    std::shared_ptr<CNC3DSchemeServices> previous = installed();
    installed() = services ? std::move(services) : std::make_shared<CNC3DSchemeServices>();
    return previous;
}

TopClearancePlan CNC3DSchemeServices::planTopClearance(const std::vector<std::string> &,
                                                       const FaceSelectionMap &)
{
    return {};
}

std::vector<std::string> CNC3DSchemeServices::buildTopClearanceContours(const TopClearancePlan &)
{
    return {};
}

TopClearanceToolResult CNC3DSchemeServices::recommendTopClearanceTool(
    const QString &, const std::vector<std::string> &, double)
{
    return {};
}

bool CNC3DSchemeServices::bodyIdsOfMeshes(const std::vector<std::string> &,
                                          std::vector<std::string> &bodies)
{
    // Cleared even though the answer is false, so no stale ids remain.
    bodies.clear();
    return false;
}

bool findLibraryTool(const QString &id, Tool &tool)
{
    // An id of 128 characters is still looked up, one of 129 is not.
    if (id.isEmpty() || id.size() > kMaxLibraryToolIdLength)
        return false;
    return CNC3DSchemeServices::instance().loadLibraryTool(id, tool);
}

bool hasFaces(const FaceSelectionMap &faces)
{
    for (const auto &entry : faces) {
        if (!entry.first.empty() && !entry.second.empty())
            return true;
    }
    return false;
}
