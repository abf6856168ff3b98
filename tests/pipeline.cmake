halvorin_test(pipeline_tests
  SOURCES
    pipeline/bitmap_test.cpp
    pipeline/brightness_test.cpp
    pipeline/decompression_pass_test.cpp
    pipeline/deletion_gate_test.cpp
    pipeline/label_side_file_test.cpp
    pipeline/names_test.cpp
    pipeline/picture_encoder_test.cpp
    pipeline/picture_readers.cpp
    pipeline/picture_test.cpp
    pipeline/rawdata_test.cpp
    pipeline/run_script_test.cpp
    pipeline/run_test.cpp
    pipeline/safe_write_test.cpp
    pipeline/side_file_write_test.cpp
    pipeline/temporary_names_test.cpp
  LIBS halvorin_pipeline PNG::PNG)
