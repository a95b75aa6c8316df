# Terminal backend: code page 437 glyphs, key decoding, and the demo program
# run end to end in tmux.
deck_test(cp437_test SOURCES cp437_test.cpp LIBS screen_tty)
deck_test(key_decode_test SOURCES key_decode_test.cpp LIBS screen_tty)
add_executable(screen_demo screen_demo.cpp)
target_link_libraries(screen_demo PRIVATE screen_tty)
deck_test(screen_tty_test SOURCES screen_tty_test.cpp test_files.cpp tmux_driver.cpp LIBS screen_tty)
add_dependencies(screen_tty_test screen_demo)
