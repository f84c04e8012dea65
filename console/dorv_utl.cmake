# Windows, prompts and the storage, clock and port dialogues.
add_library(dorv_utl STATIC ${CMAKE_CURRENT_LIST_DIR}/dorv_utl.cpp)
target_include_directories(dorv_utl PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dorv_utl PUBLIC dorv_conio)

if(BUILD_TESTING)
  add_dorv_test(console_dorv_utl_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/dorv_utl_test.cpp
                LIBS dorv_utl)
endif()
