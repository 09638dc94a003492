#pragma once

#include "SchemeContourLineMaterial.h"

#include <QString>

// The registration pin circles of a two-sided board: the scheme contour line (constant pixel
// width, dashes, drawn in front), with the dash pattern running on around the circle instead
// of starting again on each of its short segments, so a dashed pin reads dashed. Built in a
// GL context; GUI thread.
class PCBRegistrationPinLineMaterial : public SchemeContourLineMaterial
{
public:
    explicit PCBRegistrationPinLineMaterial(const glm::vec3 &c);
    PCBRegistrationPinLineMaterial(const PCBRegistrationPinLineMaterial &other) = default;
    ~PCBRegistrationPinLineMaterial() override = default;

    Material *clone() const override;
};

// The pin colour, "#FF00D9" as the derived pin layer is drawn, as red, green and blue in 0..1;
// a name without "#" is read with one, an unreadable one gives white.
glm::vec3 parseRgbColor(const QString &name);
