# Compile flags of the fuzz build: every library is instrumented for libFuzzer's
# coverage and built under AddressSanitizer and UndefinedBehaviorSanitizer, so a
# fault anywhere below a target stops the run. Only the fuzz targets link the
# fuzzer's main (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "DECK_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
