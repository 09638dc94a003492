set(MACHINE_TESTS_DIAG
    ModuleBaseTest.cpp
    DiagnoseReportTest.cpp
    ConsoleReplyTest.cpp
    CommandEscapeTest.cpp
    MachineSettingsTest.cpp
)
