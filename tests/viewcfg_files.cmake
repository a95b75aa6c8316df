# viewcfg's files: the configuration record and its block, the batch line, the
# program driver and the program end to end.
deck_test(config_record_test SOURCES config_record_test.cpp LIBS viewcfg_lib)
deck_test(batch_test SOURCES batch_test.cpp LIBS viewcfg_lib)
deck_test(viewcfg_driver_test SOURCES viewcfg_driver_test.cpp LIBS viewcfg_lib)
add_dependencies(viewcfg_driver_test viewcfg sample_viewer)
deck_test(viewcfg_e2e_test SOURCES viewcfg_e2e_test.cpp tmux_driver.cpp LIBS viewcfg_lib)
add_dependencies(viewcfg_e2e_test viewcfg sample_viewer)
