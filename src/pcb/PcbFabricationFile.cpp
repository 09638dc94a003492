#include "PcbFabricationFile.h"

#include "PcbReadError.h"

#include <algorithm>

std::size_t Aperture::primitiveCount() const
{
    return name.empty() ? 0 : 1 + primitiveParams.size();
}

const std::vector<double> &Aperture::primitiveAt(std::size_t k) const
{
    if (k == 0)
        return params;
    if (k > primitiveParams.size())
        throw PcbReadError("not valid idx");
    return primitiveParams[k - 1];
}

const Aperture *FabricationLayer::aperture(std::int32_t index) const
{
    if (index < 0)
        return nullptr;
    const auto it = apertures.find(index);
    if (it == apertures.end() || it->second.params.empty())
        return nullptr;
    return &it->second;
}

void FabricationLayer::noteUnsupported(const std::string &construct)
{
    // A hostile file could name thousands of distinct constructs; a few tell the user enough.
    constexpr std::size_t kMaxNoted = 32;
    if (unsupportedConstructs.size() >= kMaxNoted)
        return;
    if (std::find(unsupportedConstructs.begin(), unsupportedConstructs.end(), construct) ==
        unsupportedConstructs.end())
        unsupportedConstructs.push_back(construct);
}

FabricationLayer *PcbFabricationFile::layer()
{
    if (currentLayer < 0 || currentLayer >= static_cast<std::int32_t>(layers.size()))
        return nullptr;
    return &layers[static_cast<std::size_t>(currentLayer)];
}

const FabricationLayer *PcbFabricationFile::layer() const
{
    return const_cast<PcbFabricationFile *>(this)->layer();
}
