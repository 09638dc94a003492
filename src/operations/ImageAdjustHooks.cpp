#include "ImageAdjustHooks.h"

std::function<bool(const std::vector<std::string> &)> &ImageAdjustHooks::selectImages()
{
    static std::function<bool(const std::vector<std::string> &)> fn;
    return fn;
}

std::function<void(double, double, double)> &ImageAdjustHooks::apply()
{
    static std::function<void(double, double, double)> fn;
    return fn;
}
