# Keystroke commands and the almanac transfer (stand-ins for now).
add_library(dorv_cmd STATIC ${CMAKE_CURRENT_LIST_DIR}/dorv_cmd.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/dorv_alm.cpp)
target_include_directories(dorv_cmd PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# dorvchat holds the shared reply counters; the two libraries refer to each other.
target_link_libraries(dorv_cmd PUBLIC dorv_utl dorv_protocol dorv_chat)
