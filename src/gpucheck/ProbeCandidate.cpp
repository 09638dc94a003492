#include "ProbeCandidate.h"

#include "gpucheck/OpenClDeviceIni.h"

QString ProbeCandidate::groupName() const
{
    return QString(OpenClDeviceIni::kCandidateGroupPrefix) + displayName;
}
