#include "ClipTypes.h"

namespace Clip {

unsigned PolyPathD::Level() const
{
    unsigned level = 0;
    for (const PolyPathD *p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

bool PolyPathD::IsHole() const
{
    const unsigned level = Level();
    return level != 0 && (level & 1u) == 0;
}

PolyPathD *PolyPathD::AddChild(PathD polygon)
{
    auto child = std::make_unique<PolyPathD>();
    child->parent_ = this;
    child->polygon_ = std::move(polygon);
    children_.push_back(std::move(child));
    return children_.back().get();
}

} // namespace Clip
