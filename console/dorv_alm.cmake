# GPSALM.DAT and the transfer procedure: no console code, so the monitor can
# use them too.
add_library(dorv_gpsalm STATIC ${CMAKE_CURRENT_LIST_DIR}/gpsalm.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/alm_transfer.cpp)
target_include_directories(dorv_gpsalm PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dorv_gpsalm PUBLIC dorv_protocol)

# DORVCHAT's binding of the transfer; dorvchat calls it and it
# uses dorvchat's port and screen, so the two refer to each other.
add_library(dorv_alm STATIC ${CMAKE_CURRENT_LIST_DIR}/dorv_alm.cpp)
target_include_directories(dorv_alm PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dorv_alm PUBLIC dorv_gpsalm dorv_utl dorv_protocol dorv_chat)

if(BUILD_TESTING)
  add_dorv_test(console_gpsalm_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/gpsalm_test.cpp
                LIBS dorv_gpsalm)
  # The transfer against a fake line and the simulated receiver, and through
  # DORVCHAT's keys on the in-memory screen.
  if(TARGET dorv_sim AND EXISTS ${PROJECT_SOURCE_DIR}/sim/sim_receiver.h)
    add_dorv_test(console_dorv_alm_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/dorv_alm_test.cpp
                  LIBS dorv_alm dorv_chat dorv_sim)
  endif()
endif()
