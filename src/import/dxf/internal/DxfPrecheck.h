#pragma once

#include <cstddef>
#include <string>

namespace dxfwrap {

// dime trusts the counts a SPLINE or LWPOLYLINE declares and writes or reads
// its arrays by them: values beyond the count, or before it, land outside
// the arrays. The check ends lines where dime does, walks a text DXF and
// renames every entity whose counts and values disagree, so that dime keeps
// it as an unknown entity, closes a section left open at the end, which dime
// would crash on, and drops an ENDSEC inside the HEADER that more header
// variables follow, which dime would refuse the drawing for. dime keeps
// angles in single precision: an ARC whose end lies a hair below its start
// (nearly a full turn) would end on its start and turn by nothing, so such an
// end is written a turn later.
struct DxfPrecheck
{
    std::string bytes;
    // Entities renamed.
    int disabled = 0;
    // The drawing ended inside a section, which was closed for dime.
    bool closed = false;
    // A line where a group code belongs holds none; nothing is read.
    bool unreadable = false;
    // A binary DXF: not checked.
    bool binary = false;
    // ARC ends written a turn later.
    int arcEndsUnwrapped = 0;
};
DxfPrecheck precheckDxf(const char *data, std::size_t size);

} // namespace dxfwrap
