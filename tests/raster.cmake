# Other missions' rasters. GDAL is only the referee of the agreement test: Halvorin
# itself never links it.
find_package(GDAL REQUIRED)
halvorin_test(gdal_agreement_tests
  SOURCES raster/gdal_agreement_test.cpp
  LIBS halvorin_raster GDAL::GDAL)
halvorin_test(damaged_rasters_tests
  SOURCES raster/damaged_rasters_test.cpp
  LIBS halvorin_decoders)
halvorin_test(isis_vicar_raster_tests
  SOURCES raster/isis_vicar_samples_test.cpp raster/isis_raster_test.cpp
          raster/vicar_raster_test.cpp raster/isis_vicar_damage_test.cpp
  LIBS halvorin_raster)
halvorin_test(fits_pds4_raster_tests
  SOURCES raster/fits_pds4_samples_test.cpp raster/pds4_fixtures_test.cpp raster/fits_fixtures_test.cpp
          raster/raster_orientation_test.cpp raster/pds4_types_test.cpp raster/raster_runs_test.cpp
          raster/band_codes_test.cpp
  LIBS halvorin_raster)
halvorin_test(generic_rerun_tests
  SOURCES raster/generic_rerun_test.cpp
  LIBS halvorin_decoders)
