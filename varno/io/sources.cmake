list(APPEND VARNO_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/file_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instance_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/solution_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movingai.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grid_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plan_formats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tracker_record.cpp
)
