# The builds the README names beside the tests' own: the workbench's
# (run.sh), the one by hand and the benchmarks'. Each is configured afresh as
# the README gives it, and must take the tests' compiler with the unity build
# on, so the library, workbench and test sources it compiles are the
# translation units this build compiled. The benchmark programs are built by
# no other build: each of their sources is compiled here, without code.
#   cmake -DSOURCE_DIR=<checkout> -DWORK_DIR=<scratch dir>
#         -DTEST_COMPILER=<the tests' compiler> -P check_readme_builds.cmake
foreach(var SOURCE_DIR WORK_DIR TEST_COMPILER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_readme_builds: ${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(REAL_PATH "${TEST_COMPILER}" test_compiler)

# A build dir as the README configures it; the environment's compiler choice
# (CXX) is not the README's.
function(configure_like_readme name)
  set(dir "${WORK_DIR}/${name}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=CXX
            ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${dir}" -G Ninja ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The ${name} build does not configure:\n${out}\n${err}")
  endif()
  # The compiler the configuration found, as it recorded it.
  file(GLOB compiler_files "${dir}/CMakeFiles/*/CMakeCXXCompiler.cmake")
  set(compiler "")
  if(compiler_files)
    list(GET compiler_files 0 compiler_file)
    file(STRINGS "${compiler_file}" compiler_line REGEX "^set\\(CMAKE_CXX_COMPILER \"")
    string(REGEX REPLACE "^set\\(CMAKE_CXX_COMPILER \"([^\"]*)\"\\)$" "\\1" compiler "${compiler_line}")
  endif()
  if(compiler STREQUAL "")
    message(FATAL_ERROR "The ${name} build recorded no compiler")
  endif()
  file(REAL_PATH "${compiler}" compiler)
  file(STRINGS "${dir}/CMakeCache.txt" unity_line REGEX "^MARKVANE_UNITY:")
  if(NOT compiler STREQUAL test_compiler)
    message(FATAL_ERROR "The ${name} build compiles with ${compiler}, the tests' with ${test_compiler}")
  endif()
  if(NOT unity_line MATCHES "=ON$")
    message(FATAL_ERROR "The ${name} build is not a unity build (${unity_line})")
  endif()
  message(STATUS "${name}: configures with ${compiler}, unity build")
endfunction()

# run.sh
configure_like_readme(workbench -DCMAKE_BUILD_TYPE=Release -DMARKVANE_TESTS=OFF)
# "Build by hand"
configure_like_readme(by_hand)
# The benchmarks (README, layout table)
configure_like_readme(bench -DCMAKE_BUILD_TYPE=Release -DMARKVANE_BENCH=ON -DMARKVANE_TESTS=OFF -DMARKVANE_GUI=OFF)

file(READ "${WORK_DIR}/bench/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(checked 0)
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  if(NOT file MATCHES "/bench/[^/]+_bench\\.cpp$")
    continue()
  endif()
  string(JSON command GET "${commands}" ${i} command)
  string(JSON directory GET "${commands}" ${i} directory)
  separate_arguments(args UNIX_COMMAND "${command}")
  # The compiler's own words, without the object it would write and with
  # -fsyntax-only: every check, no code.
  set(check "")
  set(skip_next FALSE)
  foreach(arg IN LISTS args)
    if(skip_next)
      set(skip_next FALSE)
    elseif(arg STREQUAL "-o")
      set(skip_next TRUE)
    elseif(arg STREQUAL "-c")
    else()
      list(APPEND check "${arg}")
    endif()
  endforeach()
  # ccache stands first when the build found it.
  list(GET check 0 first)
  if(first MATCHES "ccache$")
    list(REMOVE_AT check 0)
  endif()
  execute_process(COMMAND ${check} -fsyntax-only WORKING_DIRECTORY "${directory}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${file} does not compile in the benchmarks' build:\n${out}\n${err}")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "The benchmarks' build names no benchmark source")
endif()
message(STATUS "bench: ${checked} benchmark sources compile")
file(REMOVE_RECURSE "${WORK_DIR}")
