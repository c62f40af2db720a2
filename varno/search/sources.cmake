list(APPEND VARNO_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/solver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/astar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cooperative.cpp
  ${CMAKE_CURRENT_LIST_DIR}/solver_catalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parallelize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/push_rotate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/push_rotate_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/push_rotate_exchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/push_rotate_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/push_rotate_pack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/push_rotate_planner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/serialize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lacam.cpp
  ${CMAKE_CURRENT_LIST_DIR}/refine.cpp
)
