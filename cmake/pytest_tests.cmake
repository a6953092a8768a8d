# pytest tests as CTest tests: a run of each file, "PREFIX.<file without test_>", and one
# entry per test, "PREFIX.<file>.<test>", that shows the test's outcome, so that a failure
# names its test and a skipped test shows as skipped instead of hiding among the passes of
# its file. The tests are collected each time CTest reads the build folder's tests
# (cmake/pytest_collect.cmake): a test added to a file needs no new configure.
#
# batchrect_pytest_tests(PREFIX FOLDER WORKDIR ENVIRONMENT): every test of FOLDER/test_*.py,
# run in WORKDIR (pytest's root folder, which the test names are relative to) with the environment given (a list of NAME=VALUE, generator expressions
# allowed). Each file's run has a pytest folder of its own under the current build folder.
function(batchrect_pytest_tests prefix folder workdir environment)
  set(collect "${CMAKE_CURRENT_BINARY_DIR}/${prefix}_pytest_collect.cmake")
  file(GENERATE OUTPUT "${collect}" CONTENT "\
set(_pytest_python [==[${BATCHRECT_PYTHON}]==])
set(_pytest_prefix [==[${prefix}]==])
set(_pytest_folder [==[${folder}]==])
set(_pytest_source [==[${PROJECT_SOURCE_DIR}]==])
set(_pytest_workdir [==[${workdir}]==])
set(_pytest_temp [==[${CMAKE_CURRENT_BINARY_DIR}/pytest]==])
set(_pytest_environment [==[${environment}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/pytest_collect.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${collect}")
endfunction()
