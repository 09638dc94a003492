/*
 * Sets up the pin circle variant of the contour line and parses its colour text.
 */
#include "PCBRegistrationPinLineMaterial.h"

#include <QColor>
#include <QString>

PCBRegistrationPinLineMaterial::PCBRegistrationPinLineMaterial(const glm::vec3 &c)
    : SchemeContourLineMaterial(c)
{
    name = "PCBRegistrationPinLineMaterial";
    runOnDashes = true;
}

Material *PCBRegistrationPinLineMaterial::clone() const
{
    // The constructor sets only the colour and its own defaults, so a new setting must also be
    // copied here.
    auto *copy = new PCBRegistrationPinLineMaterial(baseColor);
    copy->color = color;
    copy->lineWidth = lineWidth;
    copy->dotted = dotted;
    copy->dashSize = dashSize;
    copy->gapSize = gapSize;
    copy->runOnDashes = runOnDashes;
    return copy;
}

glm::vec3 parseRgbColor(const QString &name)
{
    QString text = name.trimmed();
    // A colour word gains the mark too: "red" becomes "#red", which does not parse and gives
    // white.
    if (!text.startsWith(QLatin1Char('#')))
        text.prepend(QLatin1Char('#'));
    const QColor c(text);
    if (!c.isValid())
        return glm::vec3(1.0f);
    return glm::vec3(float(c.redF()), float(c.greenF()), float(c.blueF()));
}
