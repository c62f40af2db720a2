# cmake -DBUILD_DIR=… -DCONSUMER_DIR=… -DWORK_DIR=… -P check_consumer.cmake
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(LAST_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(f bin/varno include/varno/varno.h include/varno/core/types.h lib/cmake/varno/varnoConfig.cmake)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "install lacks ${f}")
  endif()
endforeach()
# The Python module lands where the interpreter reads it: from any directory, with the
# prefix's module folder alone on the path, and for the default prefix on the interpreter's
# own path.
if(PYTHON)
  file(GLOB module ${prefix}/${PYTHON_DIR}/varno*.so)
  if(NOT module)
    message(FATAL_ERROR "install lacks the Python module in ${PYTHON_DIR}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PYTHONHOME PYTHONPATH=${prefix}/${PYTHON_DIR}
      ${PYTHON} -c "import varno; print(varno.__file__)"
    WORKING_DIRECTORY / RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^${prefix}/")
    message(FATAL_ERROR "the installed module does not import (${rc}): ${out}${err}")
  endif()
  if(INSTALL_PREFIX STREQUAL "/usr/local")
    execute_process(COMMAND ${PYTHON} -c "import sys; print(';'.join(sys.path))" OUTPUT_VARIABLE paths
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(wanted "/usr/local/${PYTHON_DIR}")
    if(NOT wanted IN_LIST paths)
      message(FATAL_ERROR "${PYTHON} does not read /usr/local/${PYTHON_DIR}: ${paths}")
    endif()
  endif()
endif()
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)
if(NOT LAST_OUTPUT MATCHES "consumer ok")
  message(FATAL_ERROR "unexpected consumer output: ${LAST_OUTPUT}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
