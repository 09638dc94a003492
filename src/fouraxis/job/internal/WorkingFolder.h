#pragma once

#include <string>

namespace fouraxis {

// A job's private folder under the system's temporary folder (TMPDIR honoured): a fresh name
// made with the steady clock, a process-wide sequence number and random letters, created
// owner-only in one step so no other user can own it or plant files in it first. Removed
// with everything in it when the object goes, whichever way the job ends. One thread.
class WorkingFolder
{
public:
    // Throws std::filesystem::filesystem_error for "temp_directory_path", std::runtime_error
    // "Cannot create four-axis working directory" when no folder could be made.
    WorkingFolder();
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

    const std::string &path() const { return m_path; }
    // path() joined with a stage's sub-folder name (not created).
    std::string stageFolder(const char *name) const;

private:
    std::string m_path;
};

} // namespace fouraxis
