# deckdump: the reader and checker on decks compiled by the real mkdeck, the
# program's modes and exit status, and damaged copies of a real deck.
deck_test(deckdump_test SOURCES deckdump_test.cpp test_files.cpp LIBS deckdump_lib)
add_dependencies(deckdump_test mkdeck deckdump)
deck_test(deck_check_test SOURCES deck_check_test.cpp test_files.cpp LIBS deckdump_lib)
add_dependencies(deck_check_test mkdeck)
