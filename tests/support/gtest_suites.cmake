# Read by CTest before it runs (a TEST_INCLUDE_FILES script): registers one
# test per run of MARKVANE_SUITES_PER_TEST GoogleTest suites of a program (10
# unless the environment says otherwise), named after its first and last
# suite. Starting a sanitized test program costs seconds, so a process per
# case, or even per suite, would spend most of the run starting up. A run also
# closes once its suites cost MARKVANE_SUITE_BUDGET seconds (60 unless the
# environment says otherwise) by the costs of a sanitized run listed in
# MARKVANE_SUITE_COSTS (tests/support/suite_costs.txt, written by
# suite_costs.py): the corpus-wide suites take minutes each, and ten of them in
# one process would outlast the per-test timeout on a two-core machine and
# leave the other core idle at the end. A failing case is still named in the
# output ("[  FAILED  ] Suite.Case"). Expects MARKVANE_TEST_PROGRAM,
# MARKVANE_TEST_NAME, MARKVANE_TEST_ENV and MARKVANE_CMAKE; MARKVANE_SUITE_COSTS
# is optional.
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

set(per_test 10)
if(DEFINED ENV{MARKVANE_SUITES_PER_TEST} AND "$ENV{MARKVANE_SUITES_PER_TEST}" MATCHES "^[1-9][0-9]*$")
  set(per_test "$ENV{MARKVANE_SUITES_PER_TEST}")
endif()

set(budget 60)
if(DEFINED ENV{MARKVANE_SUITE_BUDGET} AND "$ENV{MARKVANE_SUITE_BUDGET}" MATCHES "^[1-9][0-9]*$")
  set(budget "$ENV{MARKVANE_SUITE_BUDGET}")
endif()

# "<program> <suite> <seconds>" lines; the suites of this program only.
get_filename_component(program_name "${MARKVANE_TEST_PROGRAM}" NAME_WE)
if(DEFINED MARKVANE_SUITE_COSTS AND EXISTS "${MARKVANE_SUITE_COSTS}")
  file(STRINGS "${MARKVANE_SUITE_COSTS}" cost_lines REGEX "^${program_name} [^ ]+ [0-9]+$")
  foreach(cost_line IN LISTS cost_lines)
    if(cost_line MATCHES "^[^ ]+ ([^ ]+) ([0-9]+)$")
      string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" suite_key)
      set("cost_${suite_key}" "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endif()

function(markvane_add_suite_run first last filter)
  if(first STREQUAL last)
    set(test_name "${MARKVANE_TEST_NAME}.${first}")
  else()
    set(test_name "${MARKVANE_TEST_NAME}.${first}-${last}")
  endif()
  add_test("${test_name}" "${MARKVANE_TEST_PROGRAM}" "--gtest_filter=${filter}")
  # The run's cost (the caller's `cost`, the listed seconds of its suites)
  # lets CTest start the longest runs first on a fresh build, which has no
  # timings of its own yet: a long run started last keeps the other cores
  # waiting at the end.
  set_tests_properties("${test_name}" PROPERTIES ENVIRONMENT "${MARKVANE_TEST_ENV}" COST "${cost}")
endfunction()

set(filter "")
set(count 0)
set(cost 0)
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" suite_key)
  set(suite_cost 0)
  if(DEFINED "cost_${suite_key}")
    set(suite_cost "${cost_${suite_key}}")
  endif()
  # A costly suite starts a run of its own rather than overfill this one.
  if(count GREATER 0 AND cost GREATER 0)
    math(EXPR next_cost "${cost} + ${suite_cost}")
    if(next_cost GREATER budget)
      markvane_add_suite_run("${first}" "${last}" "${filter}")
      set(count 0)
      set(cost 0)
    endif()
  endif()
  math(EXPR cost "${cost} + ${suite_cost}")
  if(count EQUAL 0)
    set(first "${suite}")
    set(filter "${suite}.*")
  else()
    string(APPEND filter ":${suite}.*")
  endif()
  set(last "${suite}")
  math(EXPR count "${count} + 1")
  if(count EQUAL per_test OR cost GREATER_EQUAL budget)
    markvane_add_suite_run("${first}" "${last}" "${filter}")
    set(count 0)
    set(cost 0)
  endif()
endforeach()
if(count GREATER 0)
  markvane_add_suite_run("${first}" "${last}" "${filter}")
endif()
