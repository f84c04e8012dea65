# Keystroke tables, menus and command dialogues, and the almanac transfer.
add_library(dorv_cmd STATIC ${CMAKE_CURRENT_LIST_DIR}/dorv_cmd.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/dorv_cfg.cpp)
target_include_directories(dorv_cmd PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# dorvchat holds the shared reply counters; the two libraries refer to each other.
target_link_libraries(dorv_cmd PUBLIC dorv_utl dorv_rpt dorv_protocol dorv_chat)
# The almanac transfer keeps its targets in dorv_alm.cmake.
target_link_libraries(dorv_cmd PUBLIC dorv_alm)

if(BUILD_TESTING)
  foreach(t dorv_cmd dorv_cfg)
    if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/${t}_test.cpp)
      add_dorv_test(console_${t}_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/${t}_test.cpp
                    LIBS dorv_cmd dorv_chat)
    endif()
  endforeach()
  # End to end against the simulated receiver, when it is built.
  if(TARGET dorv_sim AND TARGET console_dorv_cmd_test)
    target_link_libraries(console_dorv_cmd_test PRIVATE dorv_sim)
    target_compile_definitions(console_dorv_cmd_test PRIVATE DORV_HAVE_SIM)
  endif()
endif()
