# What a static program carries besides its own code: for each runtime
# archive the compiler links in, the Debian package that holds it and that
# package's source, so that the packages can name what they embed and
# BUILDINFO what a build was made of. Read at configure time, from the
# compiler (-print-file-name) and dpkg's database; where dpkg is missing,
# the packages are "unknown". Sets, in the caller's scope:
#   quarnel_static             ON when the program is linked statically
#   quarnel_built_using        a .deb's Built-Using value ("" when not static)
#   quarnel_runtime_stanzas    the .deb copyright's paragraphs for the embedded code
# and writes runtime-libraries.txt (for BUILDINFO) and, for a static
# program, RUNTIME-NOTICE.txt into the build folder.

function(quarnel_package_of path out_package out_version out_source out_source_version)
  set(package unknown)
  set(version unknown)
  set(source unknown)
  set(source_version unknown)
  find_program(QUARNEL_DPKG_QUERY dpkg-query)
  if(QUARNEL_DPKG_QUERY)
    execute_process(COMMAND ${QUARNEL_DPKG_QUERY} -S ${path} OUTPUT_VARIABLE owner RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # "libc6-dev:amd64: /usr/lib/x86_64-linux-gnu/libc.a"
    if(NOT failed AND owner MATCHES "^([^ ,]+): ")
      set(package ${CMAKE_MATCH_1})
      execute_process(COMMAND ${QUARNEL_DPKG_QUERY} -W "-f=\${Version}\t\${source:Package}\t\${source:Version}" ${package}
                      OUTPUT_VARIABLE fields OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(fields MATCHES "^([^\t]+)\t([^\t]+)\t([^\t]+)$")
        set(version ${CMAKE_MATCH_1})
        set(source ${CMAKE_MATCH_2})
        set(source_version ${CMAKE_MATCH_3})
      endif()
    endif()
  endif()
  set(${out_package} ${package} PARENT_SCOPE)
  set(${out_version} ${version} PARENT_SCOPE)
  set(${out_source} ${source} PARENT_SCOPE)
  set(${out_source_version} ${source_version} PARENT_SCOPE)
endfunction()

# A Debian version without its epoch and revision: the upstream version.
function(quarnel_upstream_version version out)
  string(REGEX REPLACE "^[0-9]+:" "" version "${version}")
  string(REGEX REPLACE "-[^-]*$" "" version "${version}")
  set(${out} ${version} PARENT_SCOPE)
endfunction()

set(quarnel_static OFF)
if((quarnel_static_runtime AND (MINGW OR CMAKE_SYSTEM_NAME STREQUAL "Linux")) OR CMAKE_EXE_LINKER_FLAGS MATCHES "-static")
  set(quarnel_static ON)
endif()

execute_process(COMMAND ${CMAKE_CXX_COMPILER} --version OUTPUT_VARIABLE quarnel_compiler_version ERROR_QUIET)
string(REGEX REPLACE "\n.*" "" quarnel_compiler_version "${quarnel_compiler_version}")
file(REAL_PATH ${CMAKE_CXX_COMPILER} quarnel_compiler_path)
quarnel_package_of(${quarnel_compiler_path} package version source source_version)
set(quarnel_runtime_lines "compiler: ${quarnel_compiler_version} (${CMAKE_CXX_COMPILER}, package ${package} ${version})")

# The archives that end up in the program, by the component they belong to.
if(MINGW)
  set(quarnel_runtime_archives gcc:libstdc++.a gcc:libgcc.a gcc:libgcc_eh.a gcc:libssp.a mingw:libmingw32.a
      mingw:libmsvcrt.a mingw:libwinpthread.a)
else()
  set(quarnel_runtime_archives libc:libc.a gcc:libstdc++.a gcc:libgcc.a gcc:libgcc_eh.a)
endif()
set(quarnel_built_using "")
set(quarnel_runtime_stanzas "")
set(quarnel_libc_source "")
set(quarnel_gcc_source "")
set(quarnel_mingw_source "")
if(quarnel_static AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(sources "")
  foreach(entry IN LISTS quarnel_runtime_archives)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 kind)
    list(GET entry 1 archive)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${archive} OUTPUT_VARIABLE path
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      continue()
    endif()
    file(REAL_PATH ${path} path)
    quarnel_package_of(${path} package version source source_version)
    string(APPEND quarnel_runtime_lines "\nlinked in: ${archive} from ${package} ${version} (source ${source} ${source_version})")
    if(quarnel_${kind}_source STREQUAL "")
      set(quarnel_${kind}_source ${source})
      set(quarnel_${kind}_source_version ${source_version})
      set(quarnel_${kind}_package ${package})
      set(quarnel_${kind}_version ${version})
    endif()
    if(NOT source STREQUAL "unknown")
      list(APPEND sources "${source} (= ${source_version})")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES sources)
  list(JOIN sources ", " quarnel_built_using)
endif()
file(WRITE ${PROJECT_BINARY_DIR}/runtime-libraries.txt "${quarnel_runtime_lines}\n")

# Where Debian keeps every version of a source package.
function(quarnel_snapshot source version out)
  string(REPLACE "+" "%2B" version "${version}")
  string(REPLACE "~" "%7E" version "${version}")
  set(${out} "https://snapshot.debian.org/package/${source}/${version}/" PARENT_SCOPE)
endfunction()

if(quarnel_static AND NOT quarnel_gcc_source STREQUAL "")
  quarnel_upstream_version(${quarnel_gcc_version} gcc_upstream)
  quarnel_snapshot(${quarnel_gcc_source} ${quarnel_gcc_source_version} gcc_snapshot)
  set(notice "quarnel ${PROJECT_VERSION} for ${CPACK_SYSTEM_NAME} is one static program. Besides its own code
(ISC licence, in LICENSE), it carries code of these libraries, linked in
when it was built:
")
  if(NOT quarnel_libc_source STREQUAL "")
    quarnel_upstream_version(${quarnel_libc_version} libc_upstream)
    quarnel_snapshot(${quarnel_libc_source} ${quarnel_libc_source_version} libc_snapshot)
    string(APPEND notice "
- The GNU C Library (glibc) ${libc_upstream}, from Debian's package
  ${quarnel_libc_package} ${quarnel_libc_version}.
  Copyright (C) 1991-2022 Free Software Foundation, Inc. and others.
  Licence: GNU Lesser General Public License, version 2.1 or later
  (LGPL-2.1+), https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html
  Its corresponding source is Debian's source package
  ${quarnel_libc_source} ${quarnel_libc_source_version}:
  ${libc_snapshot}
  To relink the program with another C library, build it from
  quarnel-${PROJECT_VERSION}.tar.gz, the source released beside this package.
")
    set(libc_stanza "
Files: usr/bin/quarnel
Copyright: 2026 the quarnel authors
           1991-2022 Free Software Foundation, Inc. and others (the GNU C Library)
           Free Software Foundation, Inc. (the GCC runtime)
License: ISC and LGPL-2.1+ and GPL-3+ with GCC-Runtime-Library-3.1 exception
Comment: The program is linked statically with the GNU C Library ${libc_upstream}
 (${quarnel_libc_package} ${quarnel_libc_version}) and the GCC ${gcc_upstream} runtime,
 libstdc++ and libgcc (${quarnel_gcc_package} ${quarnel_gcc_version}), as Built-Using says.
 Their corresponding sources are Debian's source packages
 ${quarnel_libc_source} ${quarnel_libc_source_version} (${libc_snapshot}) and
 ${quarnel_gcc_source} ${quarnel_gcc_source_version} (${gcc_snapshot});
 quarnel's own is quarnel-${PROJECT_VERSION}.tar.gz, released beside this package,
 from which the program can be relinked with another C library.

License: LGPL-2.1+
 This library is free software; you can redistribute it and/or modify it
 under the terms of the GNU Lesser General Public License as published by
 the Free Software Foundation; either version 2.1 of the License, or (at
 your option) any later version.
 .
 On Debian systems, the full text of the GNU Lesser General Public License
 version 2.1 is in /usr/share/common-licenses/LGPL-2.1.
")
  endif()
  string(APPEND notice "
- The GCC ${gcc_upstream} runtime: the C++ standard library (libstdc++) and
  libgcc, from Debian's package ${quarnel_gcc_package} ${quarnel_gcc_version}.
  Copyright (C) Free Software Foundation, Inc.
  Licence: GNU General Public License, version 3 or later, with the GCC
  Runtime Library Exception, version 3.1 (GPL-3+ with GCC-Runtime-Library-3.1
  exception), https://www.gnu.org/licenses/gcc-exception-3.1.html
  Its corresponding source is Debian's source package
  ${quarnel_gcc_source} ${quarnel_gcc_source_version}:
  ${gcc_snapshot}
")
  if(NOT quarnel_mingw_source STREQUAL "")
    quarnel_upstream_version(${quarnel_mingw_version} mingw_upstream)
    quarnel_snapshot(${quarnel_mingw_source} ${quarnel_mingw_source_version} mingw_snapshot)
    string(APPEND notice "
- The mingw-w64 ${mingw_upstream} runtime (its C runtime start-up and its import
  libraries) and winpthreads, its POSIX threads library, from Debian's
  package ${quarnel_mingw_package} ${quarnel_mingw_version}.
  Copyright (C) the mingw-w64 project and others.
  Licence: the runtime is under the Zope Public License 2.1 (ZPL-2.1), in
  the public domain, or under other permissive licences, file by file;
  winpthreads is under the MIT (Expat) licence, with some files under
  BSD licences or in the public domain. The terms of each file are in the
  debian/copyright file of its corresponding source, Debian's source
  package ${quarnel_mingw_source} ${quarnel_mingw_source_version}:
  ${mingw_snapshot}
")
  endif()
  string(APPEND notice "
quarnel's own source is quarnel-${PROJECT_VERSION}.tar.gz, released beside this
package; BUILDINFO, also released beside it, names the compiler and each
library's package for every build of the release.
")
  file(WRITE ${PROJECT_BINARY_DIR}/RUNTIME-NOTICE.txt "${notice}")
  set(quarnel_runtime_stanzas "${libc_stanza}
License: GPL-3+ with GCC-Runtime-Library-3.1 exception
 The GCC runtime is free software; you can redistribute it and/or modify it
 under the terms of the GNU General Public License as published by the Free
 Software Foundation; either version 3, or (at your option) any later
 version. Under Section 7 of the GPL version 3, you are granted additional
 permissions described in the GCC Runtime Library Exception, version 3.1,
 as published by the Free Software Foundation.
 .
 On Debian systems, the full text of the GNU General Public License
 version 3 is in /usr/share/common-licenses/GPL-3; the exception is at
 https://www.gnu.org/licenses/gcc-exception-3.1.html.
")
endif()
