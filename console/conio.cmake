# Text console: the screen model, the in-memory backend for tests and the
# ncurses backend.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)

add_library(dorv_conio STATIC ${CMAKE_CURRENT_LIST_DIR}/conio.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/conio_curses.cpp)
target_include_directories(dorv_conio PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dorv_conio PRIVATE PkgConfig::NCURSESW)

if(BUILD_TESTING)
  add_dorv_test(console_conio_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/conio_test.cpp
                LIBS dorv_conio)
endif()
