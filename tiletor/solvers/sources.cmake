list(APPEND TILETOR_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/macros.cpp
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_solver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snake_solver.cpp
)
