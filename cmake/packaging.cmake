# What `cmake --install` installs, and the packages CPack makes of it.
#
# A plain install is the program, the man page, the licence and
# CHANGELOG.md. The .deb adds, from the component `deb`, the changelog in
# Debian's form, the machine-readable copyright and lintian's override;
# the static programs' packages add, from the component `notice`, what
# they carry of the runtime libraries (RUNTIME-NOTICE.txt). tools/release
# installs the notice into the .tar.gz and the .zip it makes.

# The packages' maintainer, "Name <address>": the .deb's Maintainer, the
# .rpm's Packager and both changelogs' signature. A build without one
# builds and installs, but cpack makes no .deb or .rpm of it.
set(QUARNEL_MAINTAINER "$ENV{QUARNEL_MAINTAINER}" CACHE STRING "The packages' maintainer, \"Name <address>\"")
if(NOT QUARNEL_MAINTAINER STREQUAL "" AND NOT QUARNEL_MAINTAINER MATCHES "^[^<>]+ <[^<> ]+@[^<> ]+>$")
  message(FATAL_ERROR "QUARNEL_MAINTAINER is \"${QUARNEL_MAINTAINER}\", not \"Name <address>\"")
endif()

if(WIN32)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/runtime-libraries.cmake)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
if(WIN32)
  install(TARGETS quarnel RUNTIME DESTINATION .) # beside its README, as Windows users expect
  # The man page as plain text, for a system without man.
  find_program(QUARNEL_GROFF groff)
  if(QUARNEL_GROFF)
    add_custom_command(OUTPUT quarnel.txt
      COMMAND ${QUARNEL_GROFF} -man -Tascii -P-cbou ${PROJECT_BINARY_DIR}/quarnel.1 > quarnel.txt
      DEPENDS ${PROJECT_BINARY_DIR}/quarnel.1)
    add_custom_target(quarnel_manual ALL DEPENDS quarnel.txt)
    install(FILES ${PROJECT_BINARY_DIR}/quarnel.txt DESTINATION .)
  endif()
  install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)
  if(quarnel_static)
    install(FILES ${PROJECT_BINARY_DIR}/RUNTIME-NOTICE.txt DESTINATION . COMPONENT notice EXCLUDE_FROM_ALL)
  endif()
else()
  install(TARGETS quarnel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The man page compressed, as Debian's policy asks, by gzip -n so that
  # the bytes do not depend on the time of the build.
  find_program(QUARNEL_GZIP gzip REQUIRED)
  find_program(QUARNEL_AWK awk REQUIRED)
  add_custom_command(OUTPUT quarnel.1.gz
    COMMAND ${QUARNEL_GZIP} -9nc ${PROJECT_BINARY_DIR}/quarnel.1 > quarnel.1.gz
    DEPENDS ${PROJECT_BINARY_DIR}/quarnel.1)
  add_custom_target(quarnel_documents ALL DEPENDS quarnel.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/quarnel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The licence is a component of its own, which the .deb leaves out: its
  # copyright file holds the licence already.
  install(FILES CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
  if(quarnel_static)
    install(FILES ${PROJECT_BINARY_DIR}/RUNTIME-NOTICE.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}
            COMPONENT notice EXCLUDE_FROM_ALL)
  endif()

  # The .deb's own: the changelog in Debian's form, made from CHANGELOG.md;
  # the licence, and the static runtime's, as the machine-readable copyright
  # file; for a static-pie program, lintian's one override.
  file(READ LICENSE quarnel_license)
  string(REGEX REPLACE "\n$" "" quarnel_license "${quarnel_license}")
  string(REGEX REPLACE "\n\n" "\n.\n" quarnel_license "${quarnel_license}")
  string(REGEX REPLACE "\n" "\n " quarnel_license "${quarnel_license}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/copyright CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: quarnel

Files: *
Copyright: 2026 the quarnel authors
License: ISC
 ${quarnel_license}
${quarnel_runtime_stanzas}]])
  add_custom_command(OUTPUT changelog.gz
    COMMAND ${QUARNEL_AWK} -v form=debian -v "maintainer=${QUARNEL_MAINTAINER}"
            -f ${PROJECT_SOURCE_DIR}/packaging/changelog.awk ${PROJECT_SOURCE_DIR}/CHANGELOG.md > changelog
    COMMAND ${QUARNEL_GZIP} -9nf changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/packaging/changelog.awk
    VERBATIM)
  add_custom_target(quarnel_deb_changelog ALL DEPENDS changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)
  if(quarnel_static)
    install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
            RENAME quarnel COMPONENT deb EXCLUDE_FROM_ALL)
  endif()
endif()

# Packages: a .deb, an .rpm (where rpmbuild is installed and the build
# folder's path has no space, which rpmbuild cannot take) and a .tar.gz
# on Linux, a .zip for Windows, named by their host; `cpack` makes them
# all, `cpack -G DEB` one. tools/release makes them all, reproducibly: the
# times in them are SOURCE_DATE_EPOCH's (packaging/reproducible.cmake);
# packaging/cpack-generator.cmake gives each generator its components and
# refuses a .deb or .rpm without a maintainer.
set(CPACK_PACKAGE_NAME quarnel)
set(CPACK_PACKAGE_VENDOR "the quarnel authors")
set(CPACK_PACKAGE_CONTACT "${QUARNEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "quarnel reads one ZEVO sample file (a 16-byte header, then raw mono PCM"
  "samples of one or two bytes) and writes the same sound as a RIFF WAVE"
  "file beside it, under the same name with the extension .WAV. Names are"
  "found whatever their case, as on the disks such files come from."
  "One file is converted a run, and a run starts quickly, so that a shell"
  "loop or xargs over a folder of small files costs little more than"
  "starting the runs.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/reproducible.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-generator.cmake)
set(CPACK_QUARNEL_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_QUARNEL_STATIC ${quarnel_static})
set(CPACK_QUARNEL_MAINTAINER "${QUARNEL_MAINTAINER}")
set(CPACK_ARCHIVE_THREADS 1) # one compressor, one result
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
  find_program(QUARNEL_RPMBUILD rpmbuild)
  if(QUARNEL_RPMBUILD AND NOT PROJECT_BINARY_DIR MATCHES " ")
    list(APPEND CPACK_GENERATOR RPM)
  endif()
  set(quarnel_deb_arch_x86_64 amd64)
  set(quarnel_deb_arch_i686 i386)
  set(quarnel_deb_arch_aarch64 arm64)
  set(quarnel_deb_arch_s390x s390x)
  if(DEFINED quarnel_deb_arch_${CMAKE_SYSTEM_PROCESSOR})
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${quarnel_deb_arch_${CMAKE_SYSTEM_PROCESSOR}})
  endif()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUARNEL_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  # A static program needs no library, and names the sources of those it
  # carries; linked against the shared C library, it depends on its package.
  if(quarnel_static)
    # (packaging/deb-built-using.cmake writes the field, which CPack does not.)
    set(CPACK_QUARNEL_BUILT_USING "${quarnel_built_using}")
    set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb-built-using.cmake)
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
  set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
  set(CPACK_RPM_PACKAGE_LICENSE ISC)
  if(quarnel_static)
    # What the static program carries, as the .deb's copyright names it.
    set(CPACK_RPM_PACKAGE_LICENSE "ISC AND LGPL-2.1-or-later AND GPL-3.0-or-later WITH GCC-exception-3.1")
  endif()
  set(CPACK_RPM_PACKAGE_GROUP Applications/Multimedia)
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
  set(CPACK_PACKAGE_RELOCATABLE OFF) # (which only the .rpm reads)
  # (CPack installs under /usr, whatever the build's own prefix.)
  set(quarnel_rpm_docdir /usr/${CMAKE_INSTALL_DOCDIR})
  set(CPACK_RPM_USER_FILELIST "%license ${quarnel_rpm_docdir}/LICENSE" "%doc ${quarnel_rpm_docdir}/CHANGELOG.md")
  if(quarnel_static)
    list(APPEND CPACK_RPM_USER_FILELIST "%license ${quarnel_rpm_docdir}/RUNTIME-NOTICE.txt")
  endif()
  set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
  execute_process(COMMAND ${QUARNEL_AWK} -v form=rpm -v "maintainer=${QUARNEL_MAINTAINER}" -v revision=1
                          -f ${PROJECT_SOURCE_DIR}/packaging/changelog.awk ${PROJECT_SOURCE_DIR}/CHANGELOG.md
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/rpm-changelog COMMAND_ERROR_IS_FATAL ANY)
  # No /usr/lib/.build-id links, which would be the only files outside the
  # package's own; the folders of other packages are not claimed. The
  # source package it names is the one tools/release makes from
  # packaging/rpm/quarnel.spec.
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1)
  set(CPACK_RPM_SPEC_MORE_DEFINE "%define _buildhost reproducible
%define packager ${QUARNEL_MAINTAINER}
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none")
endif()
include(CPack)
