# Tests of the editing screen, the menu bar, the setting dialogs and the line editor
# (headless), and the editor end to end in tmux.
foreach(module edit_screen main_menu setting_dialogs line_editor)
  deck_test(${module}_test SOURCES ${module}_test.cpp LIBS viewcfg_lib)
endforeach()
deck_test(viewcfg_edit_e2e_test SOURCES viewcfg_edit_e2e_test.cpp test_files.cpp tmux_driver.cpp LIBS)
add_dependencies(viewcfg_edit_e2e_test viewcfg)
