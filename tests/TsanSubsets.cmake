# The ThreadSanitizer build (FENRIK_TSAN, label tsan) runs a few programs that reach a small part
# of the areas they link, yet whole area libraries compile every source. There these areas are
# replaced by subsets (fenrik_linked_subset) holding the sources the programs reach, linked like
# the area itself with the areas below replaced in turn, so each object is compiled with the
# area's own flags. An area with no source reached is a stand-in that only passes on its headers
# (the G-code export links the project area, of which the programs take nothing); a program that
# comes to reach one fails the link as well, and the stand-in becomes a subset with SETS tsan.
#
# The areas' own lists mark the sources: a source written <file>@tsan is in its area's subset
# (SETS tsan). A source missing from a subset fails the link with an undefined symbol; its
# file gets @tsan in its area's list. To list them all, configure a build with
# -DFENRIK_TSAN=ON -DFENRIK_UNITY=none, build the program, and run its link command again with
# -Wl,--why-extract=<file>: the objects taken from the area libraries (nm -C --defined-only on
# them names a symbol's file).
# An area whose dependency is a subset is one too, to link that instead; when the programs take
# all of it, ALL copies the whole.
set(FENRIK_TSAN_SUBSETS fenrik_platform fenrik_archive fenrik_project fenrik_geometry
    fenrik_compute fenrik_toolpath fenrik_gcode_reader fenrik_gcode fenrik_gpucheck
    fenrik_stocksim_ipc fenrik_stocksim fenrik_tridexel fenrik_fouraxis fenrik_fouraxis_research
    fenrik_library fenrik_toolrec fenrik_pcb fenrik_simulation fenrik_cam)

# The imported targets the areas link are seen only in the folders that found them (not
# OpenCASCADE's, whose package adds definitions to every target of the folder).
find_package(Qt5 5.15 REQUIRED COMPONENTS Network Gui Sql)
find_package(Qt5Keychain REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(Eigen3 REQUIRED NO_MODULE)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(OpenCL REQUIRED)
find_package(Boost REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(QHULL_R REQUIRED IMPORTED_TARGET qhull_r)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

# fenrik_tsan_use_subsets(<program>): the program links the subsets instead of their areas. A
# program outside the tsan label that does so (to share optimised sources with one in it) no
# longer links in this build, which builds the tsan programs only.
function(fenrik_tsan_use_subsets target)
    get_target_property(links ${target} LINK_LIBRARIES)
    fenrik_subset_links(links tsan ${links})
    set_property(TARGET ${target} PROPERTY LINK_LIBRARIES "${links}")
endfunction()

fenrik_linked_subset(tsan fenrik_platform SETS tsan)
fenrik_linked_subset(tsan fenrik_archive)
fenrik_linked_subset(tsan fenrik_project)
fenrik_linked_subset(tsan fenrik_compute SETS tsan)
fenrik_linked_subset(tsan fenrik_geometry SETS tsan)
fenrik_linked_subset(tsan fenrik_toolpath SETS tsan)
fenrik_linked_subset(tsan fenrik_gcode_reader SETS tsan)
fenrik_linked_subset(tsan fenrik_gpucheck)
fenrik_linked_subset(tsan fenrik_stocksim_ipc SETS tsan)
fenrik_linked_subset(tsan fenrik_stocksim SETS tsan)
fenrik_linked_subset(tsan fenrik_tridexel ALL)
fenrik_linked_subset(tsan fenrik_gcode SETS tsan)
fenrik_linked_subset(tsan fenrik_fouraxis SETS tsan)
fenrik_linked_subset(tsan fenrik_fouraxis_research SETS tsan)
fenrik_linked_subset(tsan fenrik_library)
fenrik_linked_subset(tsan fenrik_toolrec)
fenrik_linked_subset(tsan fenrik_pcb SETS tsan)
fenrik_linked_subset(tsan fenrik_simulation SETS tsan)
fenrik_linked_subset(tsan fenrik_cam SETS tsan)
