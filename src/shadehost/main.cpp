/*
 * Hands the process over to runPreviewWorker, whose result becomes the exit code.
 */
#include "internal/PreviewWorker.h"

int main(int argc, char **argv)
{
    return runPreviewWorker(argc, argv);
}
