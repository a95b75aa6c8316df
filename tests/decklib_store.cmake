# Deck format, record store, Huffman coder and card index.
foreach(module deck_format store huff card_index)
  deck_test(${module}_test SOURCES ${module}_test.cpp test_files.cpp LIBS decklib)
endforeach()
