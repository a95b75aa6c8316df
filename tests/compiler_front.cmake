# Tests of the compiler's front: the source reader, the commands, the
# diagnostics reporter, the driver in-process, and end-to-end runs of mkdeck.
foreach(name source_reader_test commands_test diag_test driver_test)
  deck_test(${name} SOURCES ${name}.cpp test_files.cpp LIBS compiler_lib)
endforeach()
deck_test(mkdeck_test SOURCES mkdeck_test.cpp deck_readback.cpp test_files.cpp tmux_driver.cpp LIBS compiler_lib)
add_dependencies(mkdeck_test mkdeck)
