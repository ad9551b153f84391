# Run after a test executable is built (cmake -P): lists its GoogleTest suites and writes the ctest file that runs each
# suite as one ctest entry. Set with -D:
#   TEST_EXECUTABLE  the executable
#   TEST_FILTER      a GoogleTest filter of the suites to list (empty: all)
#   TEST_PREFIX      put before each entry's name and result file ("LateLf.")
#   TEST_LIST        the variable the ctest file sets to the entries' names (for their properties)
#   CTEST_FILE       the ctest file to write
#   RESULTS_DIR      where each suite writes GoogleTest's XML result, <prefix><suite>.xml ("/" of a suite's name as "_")
#   WORKING_DIR      the entries' working directory
# An entry is named "<prefix><suite>.*" and runs --gtest_filter=<suite>.*, so ctest -R '^ConnectTest\.' selects it.
set(_filter_arg)
if(TEST_FILTER)
  set(_filter_arg "--gtest_filter=${TEST_FILTER}")
endif()
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests ${_filter_arg}
                WORKING_DIRECTORY "${WORKING_DIR}" TIMEOUT 60
                OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${_rc}):\n${_out}\n${_err}")
endif()

# A suite's line is its name and a dot, a typed or parameterised one's with a comment after it; a test's line is
# indented; gtest_main's greeting has spaces in it.
string(REPLACE "\n" ";" _lines "${_out}")
set(_names)
set(_content "")
foreach(_line IN LISTS _lines)
  if(NOT _line MATCHES "^([^ #]+)\\.( +#.*)?$")
    continue()
  endif()
  set(_suite "${CMAKE_MATCH_1}")
  set(_name "${TEST_PREFIX}${_suite}.*")
  string(REPLACE "/" "_" _result "${TEST_PREFIX}${_suite}")
  string(APPEND _content
         "add_test([==[${_name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${_suite}.*]==]"
         " [==[--gtest_output=xml:${RESULTS_DIR}/${_result}.xml]==])\n"
         "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==])\n")
  list(APPEND _names "${_name}")
endforeach()
if(NOT _names)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite${TEST_FILTER}:\n${_out}")
endif()
string(APPEND _content "set(${TEST_LIST} [==[${_names}]==])\n")
file(WRITE "${CTEST_FILE}" "${_content}")
