# Installing and packaging.  Included last, so that every program target
# exists; the rules of the monitor apply once its target does.

# The one version, for the programs that print theirs with --version.
foreach(prog dorvsim dorvdecode dorvmonitor32)
  if(TARGET ${prog})
    target_compile_definitions(${prog} PRIVATE DORV_VERSION="${PROJECT_VERSION}")
  endif()
endforeach()

# ---- Checks of what is installed ----------------------------------------------
if(BUILD_TESTING)
  string(REPLACE "." "\\." version_re "${PROJECT_VERSION}")
  foreach(prog dorvsim dorvdecode dorvmonitor32)
    if(TARGET ${prog})
      add_test(NAME ${prog}_version COMMAND ${prog} --version)
      set_tests_properties(${prog}_version PROPERTIES
        PASS_REGULAR_EXPRESSION "^${prog} ${version_re}\n$")
    endif()
  endforeach()
endif()
