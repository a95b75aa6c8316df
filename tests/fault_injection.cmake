# Faults from outside the programs: file-size limits, directories and files that
# cannot be written or read, executables cut short (mkdeck run as a program,
# viewcfg's driver in a child process on the headless screen).
deck_test(fault_injection_test SOURCES fault_injection_test.cpp test_files.cpp LIBS viewcfg_lib)
add_dependencies(fault_injection_test mkdeck)
