#pragma once

#include "../Latin1Text.h"
#include "OpenClVendor.h"

#include <QLatin1String>
#include <QString>

#include <array>

// One vendor the probe-and-select run tries: its display name (also the name of its
// "Candidate.<name>" group and the recorded choice) and the vendor argument given to the child.
struct ProbeCandidate
{
    QLatin1String displayName;
    QLatin1String vendorArgument;

    // "Candidate." + displayName.
    QString groupName() const;
};

// In order of preference: the first candidate whose child passes is chosen.
constexpr std::array<ProbeCandidate, 4> kProbeCandidates{{
    {latin1Text("NVIDIA"), OpenClVendor::kNvidia},
    {latin1Text("AMD"), OpenClVendor::kAmd},
    {latin1Text("Intel"), OpenClVendor::kIntel},
    {latin1Text("CPU"), OpenClVendor::kCpu},
}};
