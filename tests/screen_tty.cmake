# Terminal backend: code page 437 glyphs, key decoding, and the demo program
# run end to end in tmux.
if(TARGET screen_tty)
  deck_test(cp437_test SOURCES cp437_test.cpp LIBS screen_tty)
  deck_test(key_decode_test SOURCES key_decode_test.cpp LIBS screen_tty)
endif()
