# DORVCHAT: the main loop library, the program and its tests.
add_library(dorv_chat STATIC ${CMAKE_CURRENT_LIST_DIR}/dorvchat.cpp)
target_include_directories(dorv_chat PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dorv_chat PUBLIC dorv_utl dorv_cmd dorv_rpt dorv_t_serial dorv_protocol)

add_executable(dorvchat ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
# The simulated receiver serves port device "sim".
target_link_libraries(dorvchat PRIVATE dorv_chat dorv_sim)

if(BUILD_TESTING)
  add_dorv_test(console_dorvchat_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/dorvchat_test.cpp
                LIBS dorv_chat)
  # Without a port option: the usage text and exit status 0.
  add_test(NAME dorvchat_usage COMMAND dorvchat)
  set_tests_properties(dorvchat_usage PROPERTIES
    PASS_REGULAR_EXPRESSION "\nSyntax error\\. Correct Syntax:\nDORVCHAT -c<n> -f<filename>\n")
endif()

if(BUILD_TESTING)
  # In a real terminal (tmux) against dorvsim on a pty, the built-in
  # simulated receiver and a replay.
  add_test(NAME dorvchat_e2e
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tests/dorvchat_e2e.sh
                   $<TARGET_FILE:dorvchat> $<TARGET_FILE:dorvsim>)
  set_tests_properties(dorvchat_e2e PROPERTIES TIMEOUT 180)
endif()
