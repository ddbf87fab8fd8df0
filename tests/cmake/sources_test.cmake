# Run with cmake -P: markvane_collect in a checkout whose path holds regular
# expression characters ("+", ".") must still leave the excluded folder out.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/sources.cmake)

set(root "${WORK_DIR}/c++.tree+x")
file(REMOVE_RECURSE "${root}")
foreach(f spreadsheet/core/a.cpp spreadsheet/render/b.cpp spreadsheet/renderer/c.cpp spreadsheet/d.cpp)
  file(WRITE "${root}/${f}" "")
endforeach()

set(CMAKE_SOURCE_DIR "${root}")
markvane_collect(got spreadsheet EXCLUDE spreadsheet/render spreadsheet/d.cpp)
list(SORT got)
set(want "${root}/spreadsheet/core/a.cpp;${root}/spreadsheet/renderer/c.cpp")
file(REMOVE_RECURSE "${root}")
if(NOT got STREQUAL want)
  message(FATAL_ERROR "markvane_collect gave\n  ${got}\nexpected\n  ${want}")
endif()
