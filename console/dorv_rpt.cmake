# Report display text: a library that DORVCHAT and dorvdecode link.
add_library(dorv_rpt STATIC ${CMAKE_CURRENT_LIST_DIR}/dorv_rpt.cpp ${CMAKE_CURRENT_LIST_DIR}/dorv_fmt.cpp)
target_include_directories(dorv_rpt PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dorv_rpt PUBLIC dorv_protocol)

if(BUILD_TESTING)
  file(GLOB dorv_rpt_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/dorv_rpt*_test.cpp)
  foreach(src ${dorv_rpt_tests})
    get_filename_component(stem ${src} NAME_WE)
    add_dorv_test(console_${stem} SOURCES ${src} LIBS dorv_rpt)
  endforeach()
endif()
