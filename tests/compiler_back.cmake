# Card compiler, keyword table and global menu of mkdeck. They run against the
# whole compiler (reader, commands, driver), so they wait for the mkdeck program.
if(TARGET compiler_lib AND TARGET mkdeck)
  deck_test(card_compiler_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/card_compiler_test.cpp
                                        ${CMAKE_CURRENT_SOURCE_DIR}/deck_readback.cpp
                                        ${CMAKE_CURRENT_SOURCE_DIR}/test_files.cpp LIBS compiler_lib)
  deck_test(keyword_table_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/keyword_table_test.cpp LIBS compiler_lib)
  deck_test(global_menu_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/global_menu_test.cpp LIBS compiler_lib)
  # The user guide example is compiled by the real program.
  add_dependencies(card_compiler_test mkdeck)
endif()
