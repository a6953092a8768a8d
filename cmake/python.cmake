# The Python that runs the package, its tests and the case comparison: the distribution's
# Python 3 with numpy, matplotlib and pytest. The python3 first on PATH may be another
# interpreter without them, so each candidate is asked; -DBATCHRECT_PYTHON=... chooses one.

# The first candidate interpreter that imports every module of the list ("numpy, matplotlib"),
# or empty.
function(batchrect_find_python out modules)
  find_program(_path_python3 NAMES python3)
  foreach(candidate ${_path_python3} /usr/bin/python3 /usr/local/bin/python3)
    if(EXISTS "${candidate}")
      execute_process(COMMAND "${candidate}" -c "import ${modules}"
                      RESULT_VARIABLE _has_modules OUTPUT_QUIET ERROR_QUIET)
      if(_has_modules EQUAL 0)
        set(${out} "${candidate}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The tests need it: without it, configuring stops and says what to install.
macro(batchrect_require_python)
  set(BATCHRECT_PYTHON "" CACHE FILEPATH "Python 3 with numpy, matplotlib and pytest")
  if(NOT BATCHRECT_PYTHON)
    batchrect_find_python(_found "numpy, matplotlib, pytest")
    if(_found)
      set(BATCHRECT_PYTHON "${_found}" CACHE FILEPATH "Python 3 with numpy, matplotlib and pytest" FORCE)
      message(STATUS "Python for the package and its tests: ${BATCHRECT_PYTHON}")
    endif()
  endif()
  if(NOT BATCHRECT_PYTHON)
    message(FATAL_ERROR "No Python 3 with numpy, matplotlib and pytest found: install python3-numpy, "
                        "python3-matplotlib and python3-pytest, or give -DBATCHRECT_PYTHON=/path/to/python3")
  endif()
endmacro()
