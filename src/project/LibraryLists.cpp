/*
 * Builds the shared library lists on first use, then returns them.
 */
#include "LibraryLists.h"

LibraryLists &LibraryLists::instance()
{
    static LibraryLists lists;
    return lists;
}
