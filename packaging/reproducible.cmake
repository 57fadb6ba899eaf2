# Run by CPack after it has installed the files into its staging folder
# and before it packs them: every file and folder there takes the time of
# SOURCE_DATE_EPOCH (tools/release sets it to the last commit's), so that a
# package does not depend on when, or from which clone, it was built.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS staged)
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${path}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
