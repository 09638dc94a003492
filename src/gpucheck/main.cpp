// gpucheck: tests whether an OpenCL device of one vendor class really computes, for callers that
// must not risk a broken driver in their own process.

#include "internal/OpenClVendorProbe.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int option = arguments.indexOf(QStringLiteral("--vendor"), 1);
    if (option < 0 || option + 1 >= arguments.size()) {
        std::fputs("Usage: gpucheck --vendor nvidia|amd|intel|cpu\n", stderr);
        return ProbeExitCode::kUsage;
    }
    return probeOpenClVendor(arguments.at(option + 1));
}
