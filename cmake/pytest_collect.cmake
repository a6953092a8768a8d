# Read by CTest with the tests of a build folder (see pytest_tests.cmake). For every
# test_*.py of _pytest_folder: one entry that runs the file's tests and keeps each one's
# outcome, and one entry per test, collected here, that tells that test's outcome (passed,
# failed with pytest's report, or skipped with its reason). A file of which no test is
# collected has one entry for the whole file instead: skipped as a whole, or broken.
file(GLOB _pytest_files "${_pytest_folder}/test_*.py")
list(SORT _pytest_files)
# The folder of the runs' own pytest folders and outcomes, made afresh when it was removed.
file(MAKE_DIRECTORY "${_pytest_temp}")
set(_pytest_support "${_pytest_source}/tests/support")
# -B: collecting writes no bytecode into the source tree.
execute_process(
  COMMAND "${_pytest_python}" -B -m pytest --collect-only -q -p no:cacheprovider
          "--rootdir=${_pytest_workdir}" ${_pytest_files}
  WORKING_DIRECTORY "${_pytest_workdir}"
  OUTPUT_VARIABLE _pytest_listing
  ERROR_QUIET)
string(REPLACE ";" "_" _pytest_listing "${_pytest_listing}")
string(REPLACE "\n" ";" _pytest_listing "${_pytest_listing}")

foreach(_pytest_file ${_pytest_files})
  get_filename_component(_pytest_stem "${_pytest_file}" NAME_WE)
  string(REGEX REPLACE "^test_" "" _pytest_short "${_pytest_stem}")
  file(RELATIVE_PATH _pytest_relative "${_pytest_workdir}" "${_pytest_file}")
  set(_pytest_run "${_pytest_prefix}.${_pytest_short}")
  set(_pytest_outcomes "${_pytest_temp}/${_pytest_run}.json")
  add_test("${_pytest_run}" "${_pytest_python}" -m pytest -q -rs -p no:cacheprovider -p pytest_results
           "--rootdir=${_pytest_workdir}" "--basetemp=${_pytest_temp}/${_pytest_run}"
           "--results=${_pytest_outcomes}" "${_pytest_relative}")
  set_tests_properties("${_pytest_run}" PROPERTIES
    WORKING_DIRECTORY "${_pytest_workdir}"
    ENVIRONMENT "${_pytest_environment};PYTHONPATH=${_pytest_support}"
    FIXTURES_SETUP "${_pytest_run}")
  set(_pytest_count 0)
  foreach(_pytest_line ${_pytest_listing})
    string(FIND "${_pytest_line}" "${_pytest_relative}::" _pytest_at)
    if(NOT _pytest_at EQUAL 0)
      continue()
    endif()
    string(LENGTH "${_pytest_relative}::" _pytest_skip)
    string(SUBSTRING "${_pytest_line}" ${_pytest_skip} -1 _pytest_test)
    string(REGEX REPLACE "[\\\\\"]" "_" _pytest_label "${_pytest_test}")
    set(_pytest_name "${_pytest_run}.${_pytest_label}")
    math(EXPR _pytest_count "${_pytest_count} + 1")
    add_test("${_pytest_name}" "${_pytest_python}" -B "${_pytest_support}/pytest_results.py"
             "${_pytest_outcomes}" "${_pytest_line}")
    set_tests_properties("${_pytest_name}" PROPERTIES
      FIXTURES_REQUIRED "${_pytest_run}"
      SKIP_RETURN_CODE 77)
  endforeach()
  # No test collected: the file as a whole, skipped (a module it needs is not installed) or
  # broken.
  if(_pytest_count EQUAL 0)
    add_test("${_pytest_run}.file" "${_pytest_python}" -B "${_pytest_support}/pytest_results.py"
             "${_pytest_outcomes}" "${_pytest_relative}")
    set_tests_properties("${_pytest_run}.file" PROPERTIES
      FIXTURES_REQUIRED "${_pytest_run}"
      SKIP_RETURN_CODE 77)
  endif()
endforeach()
