/*
 * Joins the group prefix and the display name: "Intel" gives "Candidate.Intel".
 */
#include "internal/ProbeCandidate.h"

#include "OpenClDeviceIni.h"

QString ProbeCandidate::groupName() const
{
    return QString(OpenClDeviceIni::kCandidateGroupPrefix) + displayName;
}
