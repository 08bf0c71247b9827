# Run by CPack on the staged tree (CPACK_PRE_BUILD_SCRIPTS): the programs named in
# CPACK_QUELVO_LINKS get a link in /usr/bin. The links are relative, so that the tree unpacked
# under another root (dpkg -x) points into itself; the programs find their libraries and the
# plug-in from where the link leads.
file(RELATIVE_PATH target_dir /usr/bin ${CPACK_PACKAGING_INSTALL_PREFIX}/bin)
set(links_dir ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin)
file(MAKE_DIRECTORY ${links_dir})
foreach(program IN LISTS CPACK_QUELVO_LINKS)
  if(NOT EXISTS ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/${program})
    message(FATAL_ERROR "The package has no ${CPACK_PACKAGING_INSTALL_PREFIX}/bin/${program} to link to")
  endif()
  file(CREATE_LINK ${target_dir}/${program} ${links_dir}/${program} SYMBOLIC)
endforeach()
