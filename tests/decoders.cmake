halvorin_test(galileo_tests SOURCES decoders/galileo_test.cpp LIBS halvorin_decoders)
halvorin_test(second_pass_tests
  SOURCES decoders/second_pass_test.cpp decoders/second_pass_proof_test.cpp
  LIBS halvorin_decoders halvorin_imq_record)
halvorin_test(imq_two_pass_tests SOURCES decoders/imq_two_pass_test.cpp decoders/imq_auto_test.cpp
              LIBS halvorin_decoders halvorin_imq_record PNG::PNG)
halvorin_test(decoder_support_tests
  SOURCES decoders/support/companions_test.cpp decoders/support/draw_image_test.cpp
          decoders/support/geometry_test.cpp decoders/support/input_file_test.cpp
          decoders/support/memory_files_test.cpp
          decoders/support/row_layout_test.cpp decoders/support/samples_test.cpp
          decoders/support/side_files_test.cpp decoders/support/percentile_test.cpp
          decoders/support/label_number_test.cpp decoders/support/record_label_test.cpp
          decoders/support/stored_image_test.cpp
  LIBS halvorin_decoder_support)
halvorin_test(damaged_files_tests
  SOURCES decoders/damaged_files_test.cpp decoders/damaged_product_files_test.cpp
          decoders/edited_label_values_test.cpp
  LIBS halvorin_decoders)
halvorin_test(decompression_commands_tests
  SOURCES decoders/decompression_commands_test.cpp decoders/decompression_memory_test.cpp
              LIBS halvorin_decoders halvorin_imq_record)
halvorin_test(pds3_label_tests
  SOURCES decoders/pds3_label_test.cpp decoders/support/pds3_scopes_test.cpp
          decoders/support/pds3_values_test.cpp
  LIBS halvorin_decoders)
halvorin_test(pathfinder_tests SOURCES decoders/pathfinder_test.cpp LIBS halvorin_decoders)
halvorin_test(mgs_tests SOURCES decoders/mgs_test.cpp LIBS halvorin_decoders)
halvorin_test(giotto_tests SOURCES decoders/giotto_test.cpp LIBS halvorin_decoders)
halvorin_test(magellan_tests SOURCES decoders/magellan_test.cpp LIBS halvorin_decoders)
halvorin_test(messenger_tests SOURCES decoders/messenger_test.cpp LIBS halvorin_decoders)
halvorin_test(voyager_cleaned_tests SOURCES decoders/voyager_cleaned_test.cpp LIBS halvorin_decoders)
halvorin_test(cassini_tests SOURCES decoders/cassini_test.cpp LIBS halvorin_decoders)
halvorin_test(vicar_label_tests
  SOURCES decoders/support/vicar_label_test.cpp decoders/support/vicar_items_test.cpp
              LIBS halvorin_decoder_support)
halvorin_test(viking_dtm_tests SOURCES decoders/viking_dtm_test.cpp LIBS halvorin_decoders)
halvorin_test(viking_lander_tests SOURCES decoders/viking_lander_test.cpp LIBS halvorin_decoders)
halvorin_test(viking_lander_colour_tests
  SOURCES decoders/viking_lander_colour_test.cpp pipeline/picture_readers.cpp
  LIBS halvorin_decoders PNG::PNG JPEG::JPEG GIF::GIF)
halvorin_test(ebcdic_tests SOURCES decoders/support/ebcdic_test.cpp LIBS halvorin_decoder_support)
halvorin_test(mariner_tests
  SOURCES decoders/mariner_test.cpp decoders/mariner_commands_test.cpp pipeline/picture_readers.cpp
  LIBS halvorin_decoders PNG::PNG JPEG::JPEG GIF::GIF)
halvorin_test(sixteen_bit_png_tests
  SOURCES decoders/sixteen_bit_png_test.cpp pipeline/picture_readers.cpp
  LIBS halvorin_decoders PNG::PNG JPEG::JPEG GIF::GIF)
halvorin_test(recognise_all_tests
  SOURCES decoders/recognise_all_test.cpp decoders/recognise_product_test.cpp
          decoders/recognise_names_test.cpp imq/test_encoder.cpp
  LIBS halvorin_decoders halvorin_imq)
halvorin_test(deletion_sweep_tests SHARDS 6
  SOURCES decoders/deletion_sweep_test.cpp decoders/format_deletion_sweep_test.cpp
          decoders/sweep_labels.cpp decoders/sweep_mutations.cpp
          decoders/sweep_run.cpp decoders/sweep_samples.cpp imq/test_encoder.cpp
          pipeline/picture_readers.cpp
  LIBS halvorin_decoders halvorin_imq PNG::PNG JPEG::JPEG GIF::GIF)
halvorin_test(generic_tests SOURCES decoders/generic_test.cpp LIBS halvorin_decoders)
