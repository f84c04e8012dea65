# Installing and packaging: the programs, their manual pages (doc/*.1.scd)
# and shell completions, the monitor's desktop entry and icon, and a .deb
# (CPack).  Included last, so that every program target exists; the rules of
# the monitor apply once its target does.
include(GNUInstallDirs)

set(dorv_programs dorvchat dorvsim dorvdecode)
if(TARGET dorvmonitor32)
  list(APPEND dorv_programs dorvmonitor32)
endif()
set(dorv_docdir ${CMAKE_INSTALL_DATADIR}/doc/dorv-tools)

# The one version, for the programs that print theirs with --version.
foreach(prog dorvsim dorvdecode dorvmonitor32)
  if(TARGET ${prog})
    target_compile_definitions(${prog} PRIVATE DORV_VERSION="${PROJECT_VERSION}")
  endif()
endforeach()

install(TARGETS ${dorv_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# ---- Manual pages: scdoc to roff, gzipped as Debian wants them -------------
find_program(DORV_SCDOC scdoc)
set(dorv_man_pages)
if(DORV_SCDOC)
  foreach(prog ${dorv_programs})
    set(scd ${PROJECT_BINARY_DIR}/man/${prog}.1.scd)
    set(page ${PROJECT_BINARY_DIR}/man/${prog}.1)
    configure_file(${PROJECT_SOURCE_DIR}/doc/${prog}.1.scd ${scd} @ONLY)
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND sh -c "exec \"$0\" <\"$1\" >\"$2\"" ${DORV_SCDOC} ${scd} ${page}
      COMMAND sh -c "exec gzip -9n <\"$0\" >\"$1\"" ${page} ${page}.gz
      DEPENDS ${scd}
      COMMENT "Manual page ${prog}(1)"
      VERBATIM)
    list(APPEND dorv_man_pages ${page}.gz)
  endforeach()
  add_custom_target(dorv_man ALL DEPENDS ${dorv_man_pages})
  install(FILES ${dorv_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "scdoc not found: no manual pages (scripts/install-deps.sh installs it)")
endif()

# ---- Bash completion: dorvdecode's report IDs come from the decoders -------
add_executable(dorv_report_ids dist/report_ids.cpp)
target_link_libraries(dorv_report_ids PRIVATE dorv_protocol)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/completions/dorvdecode
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/completions
  COMMAND dorv_report_ids ${PROJECT_SOURCE_DIR}/dist/completions/dorvdecode.in
          ${PROJECT_BINARY_DIR}/completions/dorvdecode
  DEPENDS dorv_report_ids ${PROJECT_SOURCE_DIR}/dist/completions/dorvdecode.in
  COMMENT "Bash completion of dorvdecode"
  VERBATIM)
add_custom_target(dorv_completions ALL DEPENDS ${PROJECT_BINARY_DIR}/completions/dorvdecode)
install(FILES ${PROJECT_BINARY_DIR}/completions/dorvdecode
              ${PROJECT_SOURCE_DIR}/dist/completions/dorvsim
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# ---- The monitor in the desktop's menu ---------------------------------------
if(TARGET dorvmonitor32)
  install(FILES dist/dorvmonitor32.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES dist/dorvmonitor32.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# ---- Copyright and changelog, where every Debian package has them -----------
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND sh -c "exec gzip -9n <\"$0\" >\"$1\"" ${PROJECT_SOURCE_DIR}/dist/changelog
          ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/dist/changelog
  VERBATIM)
add_custom_target(dorv_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES dist/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${dorv_docdir})

# ---- Checks of what is installed ----------------------------------------------
if(BUILD_TESTING)
  string(REPLACE "." "\\." version_re "${PROJECT_VERSION}")
  foreach(prog dorvsim dorvdecode dorvmonitor32)
    if(TARGET ${prog})
      add_test(NAME ${prog}_version COMMAND ${prog} --version)
      # CI has no display, and --version must not want one.
      set_tests_properties(${prog}_version PROPERTIES
        PASS_REGULAR_EXPRESSION "^${prog} ${version_re}\n$"
        ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()
  endforeach()
  if(DORV_SCDOC)
    foreach(page ${dorv_man_pages})
      get_filename_component(name ${page} NAME_WE)
      add_test(NAME man_${name}
               COMMAND sh ${PROJECT_SOURCE_DIR}/dist/tests/render_man.sh ${page})
    endforeach()
  endif()
  add_test(NAME desktop_entry
           COMMAND desktop-file-validate ${PROJECT_SOURCE_DIR}/dist/dorvmonitor32.desktop)
  add_test(NAME bash_completion
           COMMAND bash ${PROJECT_SOURCE_DIR}/dist/tests/completion_test.sh
                   ${PROJECT_BINARY_DIR}/completions/dorvdecode
                   ${PROJECT_SOURCE_DIR}/dist/completions/dorvsim
                   $<TARGET_FILE:dorvdecode> $<TARGET_FILE:dorvsim>)
endif()

# ---- The Debian package: cmake --build --preset default --target package -----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dorv-tools)
set(CPACK_PACKAGE_VENDOR "DORV tools team")
set(CPACK_PACKAGE_CONTACT "DORV tools team <dorv-tools@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools for GPS receivers that speak the DORV protocol")
set(dorv_description
    "Programs to watch, drive and simulate a GPS receiver that speaks DORV, a
binary packet protocol, over a serial line, and to decode its recordings:
dorvchat, a terminal program that shows every report and sends commands
with single keys; dorvsim, a simulated receiver on a pseudo-terminal or a
TCP port; dorvdecode, which turns recordings into text, JSON lines, CSV
or GPX")
if(TARGET dorvmonitor32)
  string(APPEND dorv_description "; dorvmonitor32, a windowed dashboard
of the receiver's time, position, satellites and status")
endif()
set(CPACK_PACKAGE_DESCRIPTION "${dorv_description}.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Not the builder's umask: Debian's directories are 0755.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
include(CPack)
