#pragma once

#include <cam/RecordRequests.h>
#include <preview/ToolpathBuilder.h>
#include <toolpath/fitting/PathGenParams.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace workarea {

using cam::mapSwitch;

using cam::toolEntry;

using cam::applyClearingStrategy;

} // namespace workarea
