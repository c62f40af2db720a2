list(APPEND VARNO_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/solver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/astar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cooperative.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parallelize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/push_rotate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/serialize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unroll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pibt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lacam_star.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lacam.cpp
  ${CMAKE_CURRENT_LIST_DIR}/refine.cpp
)
