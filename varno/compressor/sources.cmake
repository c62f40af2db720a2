list(APPEND VARNO_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/encoding_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sat_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/child_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workdir.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compress_pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sat_solver_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sat_query.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/passes_mt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cnf_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_query.cpp
  ${CMAKE_CURRENT_LIST_DIR}/optimal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compact.cpp
  ${CMAKE_CURRENT_LIST_DIR}/improve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/late_robots.cpp
)
