# Read by CTest before it runs (a TEST_INCLUDE_FILES script): registers one
# test per GoogleTest suite of a program, so a process starts once per suite
# rather than once per case. A failing case is still named in the output
# ("[  FAILED  ] Suite.Case"). Expects MARKVANE_TEST_PROGRAM,
# MARKVANE_TEST_NAME, MARKVANE_TEST_ENV and MARKVANE_CMAKE.

if(NOT EXISTS "${MARKVANE_TEST_PROGRAM}")
  # Not built: one entry that fails and says so.
  add_test("${MARKVANE_TEST_NAME}_NOT_BUILT" "${MARKVANE_TEST_PROGRAM}")
  return()
endif()

execute_process(
  COMMAND "${MARKVANE_CMAKE}" -E env ${MARKVANE_TEST_ENV} "${MARKVANE_TEST_PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result
  TIMEOUT 120)

set(suites "")
if(listing_result EQUAL 0)
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # Suite lines start in column 0 and end with "."; a typed suite adds a
    # "  # TypeParam = ..." comment.
    if(line MATCHES "^([^ #]+)\\.( .*)?$")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

if(NOT suites)
  # The listing failed: run the whole program as one entry, so the failure shows.
  add_test("${MARKVANE_TEST_NAME}" "${MARKVANE_TEST_PROGRAM}")
  set_tests_properties("${MARKVANE_TEST_NAME}" PROPERTIES ENVIRONMENT "${MARKVANE_TEST_ENV}")
  return()
endif()

foreach(suite IN LISTS suites)
  set(test_name "${MARKVANE_TEST_NAME}.${suite}")
  add_test("${test_name}" "${MARKVANE_TEST_PROGRAM}" "--gtest_filter=${suite}.*")
  set_tests_properties("${test_name}" PROPERTIES ENVIRONMENT "${MARKVANE_TEST_ENV}")
endforeach()
