# Text screen library: video layer, regions and boxes, windows, keys and mouse,
# all on the headless backend.
if(TARGET screen)
  foreach(module video region window keyboard mouse)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${module}_test.cpp)
      deck_test(${module}_test SOURCES ${module}_test.cpp LIBS screen)
    endif()
  endforeach()
endif()
