#include "PcbTestSupport.h"

#include <pcb/PcbFabricationReader.h>

#include <gtest/gtest.h>

namespace pcbtest {

PcbFabricationFile read(const std::string &text, const std::string &extension)
{
    PcbFabricationFile file;
    EXPECT_TRUE(readPcbFabricationText(file, text, extension));
    return file;
}

std::vector<FabricationShape> shapes(const std::string &text, const std::string &extension)
{
    return buildLayerShapes(read(text, extension));
}

double area(const std::string &text, const std::string &extension)
{
    return shapesArea(shapes(text, extension));
}

std::string gerber(const std::string &apertures, const std::string &body)
{
    return "%FSLAX36Y36*%\n%MOMM*%\n" + apertures + "\n" + body + "\nM02*\n";
}

} // namespace pcbtest
