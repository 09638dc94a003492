# Status report and controller configuration parsers of the machine link.
fenrik_add_fuzzer(status_report_fuzz SOURCES StatusReportFuzz.cpp LIBS Fenrik::machine Qt5::Core)

# Every number in those texts comes from the machine: trap on any that reaches
# an integer conversion or arithmetic unchecked, not only on memory errors.
set(FENRIK_MACHINE_UB_CHECKS float-cast-overflow,signed-integer-overflow)
target_compile_options(fenrik_machine PRIVATE
    -fsanitize=${FENRIK_MACHINE_UB_CHECKS} -fno-sanitize-recover=${FENRIK_MACHINE_UB_CHECKS})
target_link_options(fenrik_machine INTERFACE -fsanitize=${FENRIK_MACHINE_UB_CHECKS})
target_compile_options(status_report_fuzz PRIVATE
    -fsanitize=${FENRIK_MACHINE_UB_CHECKS} -fno-sanitize-recover=${FENRIK_MACHINE_UB_CHECKS})
