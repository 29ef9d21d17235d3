# The Debian packages, one for each install component, made by
# `cpack -G DEB` in the build folder (scripts/package.sh builds and checks
# them):
#   varnolix         (programs)     the window, varnolix-lookup, their desktop
#                                   files and manual pages
#   libvarnolix-dev  (development)  headers, static libraries, the CMake
#                                   package; with the C API also its
#                                   libvarnolix.so link and varnolix.pc
#   libvarnolix1     (library)      the C API's shared library, where it is
#                                   built, named for its soname
#   python3-varnolix (python)       the Python module, where it is built
#                                   (VARNOLIX_BUILD_PYTHON)
# All of them come from the one source package varnolix and carry its
# licences and changelog (data/debian/).

set(CPACK_PACKAGE_NAME varnolix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Varnolix)
set(CPACK_PACKAGE_CONTACT "Varnolix <packages@varnolix.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VARNOLIX_HOMEPAGE})
set(CPACK_DEB_COMPONENT_INSTALL ON)
# A package's Depends name the packages of the components it depends on, at
# this version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs and the shared library ship without their symbols, as a
# distribution's do.
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
# Dependencies on shared libraries as dpkg-shlibdeps finds them, and the
# shared library's own shlibs file for the packages that link it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# Each package's Description is its own: a synopsis line, then the extended
# description as plain text. CPack starts every line below the synopsis with
# one space and turns an empty line into the " ." that separates paragraphs.
# (No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put it before every
# package's own synopsis.)
set(CPACK_COMPONENTS_ALL)
# Packages whose files may be installed for several architectures at once:
# each architecture's libraries in its own lib/<multiarch tuple>, the rest
# the same for all.
set(CPACK_VARNOLIX_MULTIARCH_SAME)
set(CPACK_VARNOLIX_LDCONFIG_TRIGGER)
set(multiarch OFF)
if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
    set(multiarch ON)
endif()

if(TARGET varnolix OR TARGET varnolix-lookup)
    list(APPEND CPACK_COMPONENTS_ALL programs)
    set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${CPACK_PACKAGE_NAME})
    set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
    if(TARGET varnolix)
        # The Song face the window is drawn in.
        set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS fonts-arphic-uming)
    endif()
    set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "${VARNOLIX_SUMMARY}
Varnolix tells its user where a Chinese vehicle licence plate comes from:
pick a province abbreviation and type the plate letter to get the issuing
city or region, or type a place name to get every plate prefix that belongs
to it. It works offline from a built-in table of 394 plate prefixes in 395
lines.

The package holds the window (varnolix) and varnolix-lookup, which answers
the same questions in a terminal, for scripts and large batches.")
endif()

if(TARGET varnolix_c)
    list(APPEND CPACK_COMPONENTS_ALL library)
    get_target_property(soversion varnolix_c SOVERSION)
    get_target_property(library_name varnolix_c OUTPUT_NAME)
    set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME lib${library_name}${soversion})
    set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
    set(CPACK_DEBIAN_LIBRARY_PACKAGE_SOURCE ${CPACK_PACKAGE_NAME})
    set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "${VARNOLIX_SUMMARY} - shared library
The C API of Varnolix, which tells where a Chinese vehicle licence plate
comes from: the plate's province and issuing city or region from a built-in
table of 394 plate prefixes in 395 lines, and where the prefix issues plates
today, for programs in C and in any language that can call C.")
    if(multiarch)
        list(APPEND CPACK_VARNOLIX_MULTIARCH_SAME ${CPACK_DEBIAN_LIBRARY_PACKAGE_NAME})
    endif()
    set(CPACK_VARNOLIX_LDCONFIG_TRIGGER ${CPACK_DEBIAN_LIBRARY_PACKAGE_NAME})
endif()

if(TARGET varnolix_python)
    # Debian's layout for the Python 3 it is built for: the package in
    # /usr/lib/python3/dist-packages, compiled for the one version, byte-
    # compiled when installed (postinst, prerm, as dh_python3 writes them).
    list(APPEND CPACK_COMPONENTS_ALL python)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-${CPACK_PACKAGE_NAME})
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SOURCE ${CPACK_PACKAGE_NAME})
    string(REPLACE "." ";" python_version ${VARNOLIX_PYTHON_VERSION})
    list(GET python_version 0 python_major)
    list(GET python_version 1 python_minor)
    math(EXPR python_next "${python_minor} + 1")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
        "python3 (>= ${VARNOLIX_PYTHON_VERSION}~), python3 (<< ${python_major}.${python_next})")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS python3-pandas)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-dask, python3-distributed")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
        ${PROJECT_SOURCE_DIR}/python/debian/postinst ${PROJECT_SOURCE_DIR}/python/debian/prerm)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_DEBIAN_PYTHON_DESCRIPTION "${VARNOLIX_SUMMARY} - Python 3 module
The answers of Varnolix, which tells where a Chinese vehicle licence plate
comes from, for Python 3: the province, the 2018 table's region and where
the prefix issues plates today, with its division code, for one plate number
or millions at once (answered in C++ with the GIL released, as columns or a
pandas DataFrame), tables and spreadsheets (CSV, TSV, .xlsx) annotated as
varnolix-lookup annotates them, and dask.dataframe partitions alike.")
endif()

list(APPEND CPACK_COMPONENTS_ALL development)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME lib${CPACK_PACKAGE_NAME}-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SOURCE ${CPACK_PACKAGE_NAME})
set(development_description "${VARNOLIX_SUMMARY} - development files
The libraries behind Varnolix, for C++20 programs: varnolix_lookup holds the
2018 table of 394 plate prefixes in 395 lines, its queries by plate and by
place, the plate-number grammar and where each prefix issues plates today;
varnolix_answer makes the answer to a plate number and prints it as a
tab-separated or a JSON row. Both are static libraries in standard C++, with
their headers and a CMake package: find_package(Varnolix), then link
varnolix::answer or varnolix::lookup.")
if(TARGET varnolix_c)
    set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
    string(APPEND development_description "

It also holds what building against the C API takes: its header
varnolix/varnolix.h, the lib${library_name}.so link, the CMake target
varnolix::varnolix and ${library_name}.pc for pkg-config.")
endif()
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "${development_description}")
if(multiarch)
    list(APPEND CPACK_VARNOLIX_MULTIARCH_SAME ${CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME})
endif()

# The Multi-Arch field and the ldconfig trigger, which CPack cannot write.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianPostBuild.cmake)

add_subdirectory(${PROJECT_SOURCE_DIR}/data/debian ${PROJECT_BINARY_DIR}/data/debian)
include(CPack)
