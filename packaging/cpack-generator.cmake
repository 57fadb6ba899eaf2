# Read by cpack before each generator runs: gives the package its install
# components (the .deb its Debian files, whose copyright holds the
# licence; the others the licence, and for a static program its runtime
# notice) and refuses a .deb or .rpm without a
# maintainer, so that no placeholder ever lands in one.
if(CPACK_GENERATOR MATCHES "^(DEB|RPM)$" AND CPACK_QUARNEL_MAINTAINER STREQUAL "")
  message(FATAL_ERROR "No maintainer for the ${CPACK_GENERATOR} package: configure with "
                      "-DQUARNEL_MAINTAINER=\"Name <address>\" (or have QUARNEL_MAINTAINER in the "
                      "environment of the first cmake).")
endif()
set(quarnel_components Unspecified)
if(CPACK_GENERATOR STREQUAL "DEB")
  list(APPEND quarnel_components deb)
else()
  list(APPEND quarnel_components licence)
  if(CPACK_QUARNEL_STATIC)
    list(APPEND quarnel_components notice)
  endif()
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS "")
foreach(component IN LISTS quarnel_components)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_QUARNEL_BINARY_DIR}" quarnel ${component} /)
endforeach()
