# Tests of the compiler's front: the source reader, the commands, the
# diagnostics reporter, the driver in-process, and end-to-end runs of mkdeck.
if(TARGET compiler_lib)
  deck_test(source_reader_test SOURCES source_reader_test.cpp LIBS compiler_lib)
  deck_test(commands_test SOURCES commands_test.cpp LIBS compiler_lib)
  deck_test(diag_test SOURCES diag_test.cpp LIBS compiler_lib)
  deck_test(driver_test SOURCES driver_test.cpp LIBS compiler_lib)
  if(TARGET mkdeck)
    deck_test(mkdeck_test SOURCES mkdeck_test.cpp LIBS compiler_lib)
    add_dependencies(mkdeck_test mkdeck)
  endif()
endif()
