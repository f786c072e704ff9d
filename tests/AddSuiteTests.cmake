# Run after a test program is built (cmake -D PROGRAM=... -D NAME=... -D SOURCE_DIR=...
# -D COMPILE_DIR=... -D WORKING_DIRECTORY=... -D OUTPUT=... -P AddSuiteTests.cmake): asks the
# program for its tests and writes into OUTPUT one ctest test per test suite, named FILE.Suite
# after the test file that holds the suite (tests/engine/core/TextTest.cpp gives
# engine_core_TextTest.Windows1252), which runs all the suite's tests in one process, and one
# per value-parameterised test, named FILE.Suite.Test/Parameter. Starting a test program costs
# more than most of its tests, so a process per test would spend most of the run loading
# libraries and starting the graphics driver.
set(json "${OUTPUT}.json")
file(REMOVE "${json}")
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests "--gtest_output=json:${json}"
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
                TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} did not list its tests (${result}):\n${listing}${errors}")
endif()

# The file of each suite, from the listing GoogleTest writes as JSON (a suite's name, indented
# by six spaces, then its tests' details, each test's file indented by ten): FILE_OF_<suite> is
# the path of the file of the suite's first test (as the compiler was given it, from COMPILE_DIR)
# below SOURCE_DIR, with "_" for "/" and without ".cpp". A suite whose file is not found is
# named after the program.
set(details "")
if(EXISTS "${json}")
  file(STRINGS "${json}" details REGEX "^(      \"name\"|          \"file\"): ")
  file(REMOVE "${json}")
endif()
set(suite "")
foreach(line IN LISTS details)
  string(REPLACE "\\/" "/" line "${line}")
  if(line MATCHES "^      \"name\": \"(.*)\",?$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^          \"file\": \"(.*)\",?$" AND NOT suite STREQUAL ""
         AND NOT DEFINED "FILE_OF_${suite}")
    get_filename_component(fileName "${CMAKE_MATCH_1}" ABSOLUTE BASE_DIR "${COMPILE_DIR}")
    file(RELATIVE_PATH fileName "${SOURCE_DIR}" "${fileName}")
    string(REGEX REPLACE "\\.[^./]*$" "" fileName "${fileName}")
    string(REPLACE "/" "_" fileName "${fileName}")
    set("FILE_OF_${suite}" "${fileName}")
  endif()
endforeach()

# A suite whose every test was skipped reads as skipped. The summary gtest prints then ends with
# the list of skipped tests; a failure would follow that list, so a suite with a failed test
# never matches.
set(allSkipped "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$")

# A suite may take TIMEOUT seconds (-D TIMEOUT=..., QUINDLE_TEST_TIMEOUT in tests/CMakeLists.txt).
if(NOT TIMEOUT)
  set(TIMEOUT 300)
endif()

# The graphics tests draw through llvmpipe with one thread: ctest already runs programs side by
# side, and more threads than cores only cost their start.
string(CONCAT properties "WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]\n"
       "  ENVIRONMENT [==[QUINDLE_NO_DIALOGS=1;LP_NUM_THREADS=1]==] TIMEOUT ${TIMEOUT}\n"
       "  SKIP_REGULAR_EXPRESSION [==[${allSkipped}]==]")

# Adds one ctest test, FILE.TEST (FILE the file of the current suite), that runs the program's
# tests matching FILTER.
function(add_program_test test filter)
  set(file "${NAME}")
  if(DEFINED "FILE_OF_${suite}")
    set(file "${FILE_OF_${suite}}")
  endif()
  string(APPEND script
    "add_test([==[${file}.${test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${file}.${test}]==] PROPERTIES ${properties})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# A value-parameterised test (its name ends in /parameter, such as one test per shipped variant)
# runs as a test of its own: such tests are the long ones, and ctest spreads them over the cores.
set(script "")
set(suite "")
# Without the comments (a parameter's value may hold any character), the lines are names only.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot.
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    set(suiteAdded FALSE)
  elseif(line MATCHES "^  ([^ ]+/[^ ]+)$")
    add_program_test("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  [^ ]" AND NOT suiteAdded)
    add_program_test("${suite}" "${suite}.*")
    set(suiteAdded TRUE)
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
