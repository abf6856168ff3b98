# The Debian packages: `cpack` in the build folder (scripts/package) writes
# package/halvorin_VERSION-RELEASE_ARCH.deb and, with the Python module,
# package/python3-halvorin_VERSION-RELEASE_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvorin)
set(CPACK_PACKAGE_VENDOR Kestrine)
set(CPACK_PACKAGE_CONTACT "Kestrine <info@kestrine.de>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.kestrine.de/")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
# "planetary images" is what users type into apt search and the software centres.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert raw planetary images of space probes into PNG, JPG and GIF")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_SOURCE_DIR}/description.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL halvorin)
set(CPACK_DEBIAN_HALVORIN_PACKAGE_NAME halvorin)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${HALVORIN_DEBIAN_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library packages come from the binaries themselves (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(HALVORIN_BUILD_APP)
  # Qt loads its display plugins at run time, where dpkg-shlibdeps cannot see them;
  # without one the window cannot open.
  set(CPACK_DEBIAN_HALVORIN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # The German texts of Qt's own dialogs (file chooser, message boxes).
  set(CPACK_DEBIAN_HALVORIN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
endif()
# bash loads the completion of halvorin-cli through bash-completion's loader.
set(CPACK_DEBIAN_HALVORIN_PACKAGE_SUGGESTS "bash-completion")

# The module for Debian's python3 of this release (its ABI is in the file name) and its
# numpy, which dpkg-shlibdeps cannot see: numpy is loaded by Python, not linked.
if(HALVORIN_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-halvorin)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # CPack puts the package summary above it; this version has no summary per component.
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
      "The halvorin Python module: the readers of halvorin-cli for Python 3. It reads raw
frames of Cassini, Galileo, Voyager (compressed and cleaned), Viking, Mariner,
Magellan, MGS, MESSENGER and Giotto into numpy arrays of their stored values, with
their labels, draws the CLI's pictures and runs its conversion.")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}), python3 (<< ${Python_VERSION_MAJOR}.${HALVORIN_PYTHON_NEXT_MINOR}), python3-numpy")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
