#include "Toolpath.h"

namespace toolpath {

namespace {

template <typename T> bool fits(const std::vector<T> &channel, std::size_t points)
{
    return channel.empty() || channel.size() == points;
}

} // namespace

void Toolpath::append(glm::vec3 position, MoveKind kind)
{
    positions.push_back(position);
    kinds.push_back(kind);
}

bool Toolpath::consistent() const
{
    const std::size_t n = positions.size();
    return kinds.size() == n && fits(retractBefore, n) && fits(aAngles, n) &&
           fits(negativeRadius, n) && fits(knifeAngles, n) && fits(feedFactors, n) &&
           fits(laserPower, n);
}

bool operator==(const Toolpath &a, const Toolpath &b)
{
    return a.positions == b.positions && a.kinds == b.kinds && a.retractBefore == b.retractBefore &&
           a.aAngles == b.aAngles && a.negativeRadius == b.negativeRadius &&
           a.knifeAngles == b.knifeAngles && a.feedFactors == b.feedFactors &&
           a.laserPower == b.laserPower && a.rotationAngle == b.rotationAngle;
}

} // namespace toolpath
