# Tests of the editing screen, the menu bar, the setting dialogs and the line editor
# (headless), and the editor end to end in tmux.
if(TARGET viewcfg_lib)
  deck_test(edit_screen_test SOURCES edit_screen_test.cpp LIBS viewcfg_lib)
  deck_test(main_menu_test SOURCES main_menu_test.cpp LIBS viewcfg_lib)
  deck_test(setting_dialogs_test SOURCES setting_dialogs_test.cpp LIBS viewcfg_lib)
  deck_test(line_editor_test SOURCES line_editor_test.cpp LIBS viewcfg_lib)
endif()
if(TARGET viewcfg)
  deck_test(viewcfg_edit_e2e_test SOURCES viewcfg_edit_e2e_test.cpp test_files.cpp tmux_driver.cpp LIBS)
  add_dependencies(viewcfg_edit_e2e_test viewcfg)
endif()
