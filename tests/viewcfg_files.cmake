# viewcfg's files: the configuration record and its block, the batch line, the
# program driver and the program end to end.
if(TARGET viewcfg_lib)
  deck_test(config_record_test SOURCES config_record_test.cpp LIBS viewcfg_lib)
  deck_test(batch_test SOURCES batch_test.cpp LIBS viewcfg_lib)
endif()
