// The deliverable: the shared library runs a session and shows nothing else, so the program
// reader inside it never stands in for the program's own copy.

#include <stocksim/DexelMillingSession.h>

#include <support/TestData.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

using stocksim::DexelMillingSession;

TEST(StocksimLibrary, RunsASessionFromAProgramText)
{
    DexelMillingSession session;
    session.StartContent(";@FNK|STOCK|id=cuboid|length=10|width=10|height=5\n"
                         ";@FNK|ORIGIN|id=0|x=-5|y=-5|z=2.5\n"
                         ";@FNK|TOOL|number=1|type=Flat End|diameter=2|flutelength=10\n"
                         "T1 M6\nG0 X5 Y5 Z1\nG1 Z-2 F300\nG1 X8\n",
                         0.1f, 1, 1, "slot.nc");
    session.SetSpeedPreset(DexelMillingSession::SpeedPreset::Factor12);
    // The session has to finish before its state and volume are read; the visitor below expects
    // the milling to be over.
    session.Wait();
    ASSERT_EQ(session.GetLoadState(), DexelMillingSession::LoadState::Ready)
        << session.GetLoadError();
    float top = -1;
    ASSERT_TRUE(session.VisitSharedVolumeWithVersion(
        [&](const stocksim::CompressVolume &v, const stocksim::MillingProgress &p, int) {
            // Cells are 0.1 mm, so column 65 in row 50 has its centre at (6.55, 5.05), inside the
            // slot milled along y 5 from x 5 to x 8. A cut 2 mm deep in a 5 mm stock leaves its
            // top at 3.
            EXPECT_TRUE(p.finished);
            const stocksim::DexelColumn &c = v.columns[50 * v.countX + 65];
            top = c.segments[std::size_t(c.segmentCount - 1)][1];
        }));
    EXPECT_NEAR(top, 3.0f, 1e-4f);
}

TEST(StocksimLibrary, ExportsTheSessionButNotTheProgramReader)
{
    // RTLD_NOW resolves the library's undefined functions at load, so a missing one fails here.
    const std::string path = fenrik::test::builtFile(STOCKSIM_LIBRARY).toStdString();
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "_ZN8stocksim19DexelMillingSession4StopEv"), nullptr);
    // C++ functions are looked up by mangled name, which includes the parameter types. When a
    // signature changes, these strings must follow it, or the null checks would pass for a name
    // that no longer exists.
    EXPECT_EQ(dlsym(library, "_ZN8stocksim15parseCncProgramERNS_3CNCERSiRKNSt7__cxx1112basic_"
                             "stringIcSt11char_traitsIcESaIcEEEi"),
              nullptr);
    EXPECT_EQ(dlsym(library, "_ZN8stocksim12advanceMovesEiRNS_12CompressDataEPKSt6atomicIbEiPSt6"
                             "vectorINS_9DirtyRectESaIS7_EE"),
              nullptr);
    dlclose(library);
}

} // namespace
