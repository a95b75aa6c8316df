# Tests of the hot key, context and colour editor dialogs (headless, on the
# editing screen), and the editor end to end in tmux.
add_library(viewcfg_dialogs_support STATIC viewcfg_dialogs_support.cpp)
target_include_directories(viewcfg_dialogs_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(viewcfg_dialogs_support PUBLIC viewcfg_lib GTest::gtest)
foreach(module hotkey_dialogs context_dialogs colour_editor)
  deck_test(${module}_test SOURCES ${module}_test.cpp LIBS viewcfg_dialogs_support viewcfg_lib)
endforeach()
deck_test(viewcfg_dialogs_e2e_test SOURCES viewcfg_dialogs_e2e_test.cpp tmux_driver.cpp LIBS)
add_dependencies(viewcfg_dialogs_e2e_test viewcfg)
