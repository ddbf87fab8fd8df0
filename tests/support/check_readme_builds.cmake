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
# It makes a program of each benchmark source.
file(READ "${WORK_DIR}/bench/compile_commands.json" commands)
if(NOT commands MATCHES "/bench/[^/\"]+_bench\\.cpp")
  message(FATAL_ERROR "The benchmarks' build names no benchmark source")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
