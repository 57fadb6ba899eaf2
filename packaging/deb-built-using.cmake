# Run by CPack after it has made its packages: each .deb of a static
# program gets the Built-Using field that names the sources of the
# libraries linked into it, which CPack has no setting for. dpkg-deb packs
# it again with its members sorted, owned by root and, when
# SOURCE_DATE_EPOCH is set, at that time.
if(CPACK_QUARNEL_BUILT_USING STREQUAL "")
  return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(READ "${tree}/DEBIAN/control" control)
  string(REGEX REPLACE "\nBuilt-Using: [^\n]*" "" control "${control}")
  string(REPLACE "\nMaintainer: " "\nBuilt-Using: ${CPACK_QUARNEL_BUILT_USING}\nMaintainer: " control "${control}")
  file(WRITE "${tree}/DEBIAN/control" "${control}")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b "${tree}" "${package}" OUTPUT_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
