# korvale_testfiles: the test's own prefix (TempPrefix), the whole-file helpers (TestFiles) and a
# lock another process holds (HeldLock), without GoogleTest. tests/support includes this file, and
# so does tests/fuzz for a fuzz build without the test suite.
add_library(korvale_testfiles STATIC
    ${CMAKE_CURRENT_LIST_DIR}/HeldLock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TempPrefix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestFiles.cpp
)
target_link_libraries(korvale_testfiles PUBLIC korvale_options korvale_platform)
target_compile_definitions(korvale_testfiles PRIVATE
    KORVALE_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    KORVALE_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
