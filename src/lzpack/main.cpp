/*
 * Passes the arguments and standard streams to runLzpack() and returns its result.
 */
#include "internal/LzpackMain.h"

#include <iostream>

int main(int argc, char **argv)
{
    return lzpack::runLzpack(argc, argv, std::cout, std::cerr);
}
