# korvale_test_area(<program>): files a test program under the area of the folder that defines it
# (tests/platform gives "platform", tests/platform/ui "platform-ui") and sets `area` in the caller
# to that name. Its tests carry the area as their label (ctest -L '^agent$'), and tests/ makes a
# target tests-<area> that builds the area's programs with what they start, so one area can be
# built and run on its own (scripts/sanitize.sh --fast does).
function(korvale_test_area program)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "-" folder "${folder}")
    set_property(GLOBAL APPEND PROPERTY KORVALE_TEST_AREAS ${folder})
    set_property(GLOBAL APPEND PROPERTY KORVALE_TEST_PROGRAMS_${folder} ${program})
    set(area ${folder} PARENT_SCOPE)
endfunction()
