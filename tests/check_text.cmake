# The comparison of the text check with the engine reads the fuzz corpus.
if(TARGET test_check_text_corpus)
  target_compile_definitions(test_check_text_corpus PRIVATE TABLY_CORPUS_DIR="${PROJECT_SOURCE_DIR}/fuzz/corpus/tably")
endif()
