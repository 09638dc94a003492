#pragma once

// The open project handed over to a manager of its own for one test: what the board code is
// given this manager for must read and write it, and leave the process-wide one, emptied
// meanwhile, alone. The project goes back when the test ends.

#include <project/ProjectData.h>
#include <project/ProjectManager.h>

#include <utility>

namespace controllertest {

class OwnProject : public ProjectManager
{
public:
    explicit OwnProject(ProjectManager &from) : m_from(from)
    {
        projectData() = std::move(from.projectData());
        from.projectData() = ProjectData();
        from.setProjectModified(false);
        setProjectModified(false);
    }
    ~OwnProject() override { m_from.projectData() = std::move(projectData()); }

    OwnProject(const OwnProject &) = delete;
    OwnProject &operator=(const OwnProject &) = delete;

private:
    ProjectManager &m_from;
};

} // namespace controllertest
