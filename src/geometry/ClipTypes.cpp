/*
 * Tree operations of the clipping result; depth is not stored but counted along the parent links.
 */
#include "ClipTypes.h"

#include <utility>

namespace Clip {

template <typename PathT>
unsigned PolyPath<PathT>::Level() const
{
    unsigned level = 0;
    for (const PolyPath *p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

template <typename PathT>
bool PolyPath<PathT>::IsHole() const
{
    const unsigned level = Level();
    // The root's level 0 is even too, so it is excluded first.
    return level != 0 && (level & 1u) == 0;
}

template <typename PathT>
PolyPath<PathT> *PolyPath<PathT>::AddChild(PathT polygon)
{
    auto child = std::make_unique<PolyPath>();
    child->parent_ = this;
    child->polygon_ = std::move(polygon);
    children_.push_back(std::move(child));
    // Growing children_ moves only the owning pointers, so nodes returned earlier keep their
    // addresses.
    return children_.back().get();
}

template class PolyPath<PathD>;
template class PolyPath<Path64>;

} // namespace Clip
