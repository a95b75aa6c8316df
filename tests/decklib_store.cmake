# Deck format, record store, Huffman coder and card index.
foreach(store_module deck_format store huff card_index)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${store_module}_test.cpp)
    deck_test(${store_module}_test
      SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${store_module}_test.cpp
              ${CMAKE_CURRENT_SOURCE_DIR}/test_files.cpp LIBS decklib)
  endif()
endforeach()
