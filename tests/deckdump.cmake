# deckdump: the reader and checker on decks compiled by the real mkdeck, the
# program's modes and exit status, and damaged copies of a real deck.
if(TARGET deckdump_lib AND TARGET mkdeck)
  deck_test(deckdump_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/deckdump_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/test_files.cpp LIBS deckdump_lib)
  add_dependencies(deckdump_test mkdeck deckdump)
  deck_test(deck_check_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/deck_check_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/test_files.cpp LIBS deckdump_lib)
  add_dependencies(deck_check_test mkdeck)
endif()
