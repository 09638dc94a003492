#include "Calibration.h"

namespace fenrik::sf {

const char *shapeName(Shape shape)
{
    switch (shape) {
    case Shape::Rectangle:
        return "rectangle";
    case Shape::Circle:
        return "circle";
    case Shape::Triangle:
        return "triangle";
    default:
        return "freeform";
    }
}

} // namespace fenrik::sf
