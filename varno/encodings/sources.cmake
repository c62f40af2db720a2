list(APPEND VARNO_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instance_cnf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inverse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/differential.cpp
  ${CMAKE_CURRENT_LIST_DIR}/puzzle.cpp
)
