#pragma once

#include "../FitDumpFormat.h"

#include <string>

namespace toolpath {

// Writes the fitter's developer dumps into one folder of the user's: "Trans_Path_Data.txt",
// "path.nc" and "TestArc.m". Nothing in the program calls it; it is an entry point for
// developers examining a fit. The folder is created owner-only (an existing one is narrowed to
// that, so give it a folder of its own); a folder that is a link or not the user's is refused.
// Each file is replaced whole or not at all and is readable by its owner only. Failures print
// the file's error line to standard error and return false. One thread at a time per object.
class FittingDumps
{
public:
    // Paths are UTF-8. An empty folder means defaultFolder().
    explicit FittingDumps(std::string folder = {});

    // "fitting-dumps" in the per-user application data folder.
    static std::string defaultFolder();
    const std::string &folder() const { return m_folder; }

    bool writePointGroups(const PointGroups &groups) const;
    bool writeFittedGcode(const std::vector<ArcFitterSegment> &segments) const;
    // Appends one script to "TestArc.m", numbered from 1 per object. A script file grown past
    // kMaxScriptBytes is not read back and the call fails.
    bool appendArcTestScript(const std::vector<glm::vec2> &points, const glm::vec2 &centre,
                             double radius, MoveType direction);

    static constexpr long long kMaxScriptBytes = 64LL << 20;
    // Largest point-group file readPointGroups opens.
    static constexpr long long kMaxPointFileBytes = 256LL << 20;

    // The point groups of a file (parsePointGroups); empty when the file cannot be opened, is
    // larger than kMaxPointFileBytes or holds too many points.
    static PointGroups readPointGroups(const std::string &path);

private:
    bool write(const char *name, const std::string &text, const char *failure) const;

    std::string m_folder;
    int m_scriptNumber = 1;
};

} // namespace toolpath
