# Growable arrays, result codes and path utilities.
deck_test(vstr_test SOURCES vstr_test.cpp LIBS decklib)
deck_test(result_code_test SOURCES result_code_test.cpp LIBS decklib)
deck_test(path_test SOURCES path_test.cpp LIBS deckpath decklib)
