# Other missions' rasters. GDAL is only the referee of the agreement test: Halvorin
# itself never links it.
find_package(GDAL REQUIRED)
halvorin_test(gdal_agreement_tests
  SOURCES raster/gdal_agreement_test.cpp
  LIBS halvorin_raster GDAL::GDAL)
halvorin_test(damaged_rasters_tests
  SOURCES raster/damaged_rasters_test.cpp
  LIBS halvorin_decoders)
