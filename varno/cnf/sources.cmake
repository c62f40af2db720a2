list(APPEND VARNO_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/identifiers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clause_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clause_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/advanced_generator.cpp
)
