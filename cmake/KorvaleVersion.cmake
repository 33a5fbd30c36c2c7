# The programs' version information, in one place: the numbers come from project(... VERSION) and
# the revision and texts from these cache variables.
set(KORVALE_VERSION_REVISION 0 CACHE STRING "Fourth version number of the programs")
set(KORVALE_PRODUCT_NAME "Brenmark Korvale" CACHE STRING "Product name in the programs' version information")
set(KORVALE_COPYRIGHT "Copyright (C) 2024 Brenmark. All rights reserved." CACHE STRING
    "Legal copyright in the programs' version information")

# korvale_version_info(<target> DESCRIPTION <text>): stamps the version information, with the
# program's own file description, into one program (VersionInfo::program()).
function(korvale_version_info target)
    cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/ProgramVersion.cpp.in ${source} @ONLY)
    target_sources(${target} PRIVATE ${source})
endfunction()
