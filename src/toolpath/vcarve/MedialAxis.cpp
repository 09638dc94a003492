#include "MedialAxis.h"

#include <stdexcept>

namespace toolpath {

std::vector<MedialPath> computeSegmentVoronoiMedialAxis(const Clip::PathsD &,
                                                        const MedialAxisOptions &options)
{
    validateSegmentVoronoiOptions(options);
    throw std::logic_error("not built");
}

} // namespace toolpath
