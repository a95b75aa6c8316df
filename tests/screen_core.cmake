# Text screen library: video layer, regions and boxes, windows, keys and mouse,
# all on the headless backend.
foreach(module video region window keyboard mouse)
  deck_test(${module}_test SOURCES ${module}_test.cpp LIBS screen)
endforeach()
