# DORVCHAT's port driver on top of the serial device layer.
add_library(dorv_t_serial STATIC ${CMAKE_CURRENT_LIST_DIR}/t_serial.cpp)
target_include_directories(dorv_t_serial PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dorv_t_serial PUBLIC dorv_serial)

if(BUILD_TESTING)
  add_dorv_test(console_t_serial_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/t_serial_test.cpp
                LIBS dorv_t_serial)
  # The pty helpers of the serial layer's tests.
  target_include_directories(console_t_serial_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../serial/tests)
endif()
