# Card compiler, keyword table and global menu of mkdeck. They run against the
# whole compiler (reader, commands, driver); the user guide example is compiled
# by the real program.
deck_test(card_compiler_test SOURCES card_compiler_test.cpp deck_readback.cpp test_files.cpp LIBS compiler_lib)
add_dependencies(card_compiler_test mkdeck)
deck_test(keyword_table_test SOURCES keyword_table_test.cpp LIBS compiler_lib)
deck_test(global_menu_test SOURCES global_menu_test.cpp LIBS compiler_lib)
