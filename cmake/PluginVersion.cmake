# The plug-in's version block, made from the project's version into the current binary folder
# (VersionInfo.cpp and VersionInfo.rc): the file version is the project's, the product version
# the suite's release (QUELVO_PRODUCT_VERSION, set beside the project's version). Used by
# plugin/ and by the 32-bit entries' build.
function(quelvo_plugin_version_files plugin_dir)
  set(QUELVO_FILE_VERSION ${PROJECT_VERSION})
  string(REPLACE "." "," QUELVO_FILE_VERSION_COMMAS ${QUELVO_FILE_VERSION})
  string(REPLACE "." "," QUELVO_PRODUCT_VERSION_COMMAS ${QUELVO_PRODUCT_VERSION})
  configure_file(${plugin_dir}/VersionInfo.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/VersionInfo.cpp @ONLY)
  configure_file(${plugin_dir}/VersionInfo.rc.in ${CMAKE_CURRENT_BINARY_DIR}/VersionInfo.rc @ONLY)
endfunction()
