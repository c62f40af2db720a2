list(APPEND TILETOR_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/puzzle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/puzzle_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
)
