# What `cmake --install` and the Debian package put under the prefix:
#   bin/      quelvo-host, the plug-in CNmDiZem.qpx beside it (where the host looks for it),
#             quelvo-demo
#   lib/      every shared library of quelvo_library(), and lib/cmake/Quelvo, the CMake package
#             of the platform libraries (find_package(Quelvo): Quelvo::core, ::db, ::com, ::ui,
#             ::report)
#   include/  the platform libraries' public headers, by the same paths as in the source tree
#             ("platform/db/Field.h")
#   share/doc/quelvo/  the README
# The report layouts are Qt resources inside libquelvo_reportlayout: no file to install.
include(CMakePackageConfigHelpers)

set(QUELVO_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quelvo)

install(TARGETS quelvo-host quelvo-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS CNmDiZem LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})

# The libraries made under platform/ form the package; the suite's and the plug-in's are
# installed for the programs only.
get_property(quelvo_libraries GLOBAL PROPERTY QUELVO_LIBRARIES)
foreach(library IN LISTS quelvo_libraries)
  get_target_property(folder ${library} SOURCE_DIR)
  if(folder MATCHES "^${PROJECT_SOURCE_DIR}/platform/")
    # Quelvo::core for quelvo_core
    string(REGEX REPLACE "^quelvo_" "" exported ${library})
    set_target_properties(${library} PROPERTIES EXPORT_NAME ${exported})
    install(TARGETS ${library} EXPORT QuelvoTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    # Its public headers (quelvo_headers), by their paths from the source root.
    get_target_property(headers ${library} QUELVO_PUBLIC_HEADERS)
    foreach(header IN LISTS headers)
      get_filename_component(header_dir ${header} DIRECTORY)
      install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${header_dir})
    endforeach()
  else()
    install(TARGETS ${library} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
  endif()
endforeach()

install(EXPORT QuelvoTargets NAMESPACE Quelvo:: DESTINATION ${QUELVO_CMAKE_PACKAGE_DIR})
configure_package_config_file(cmake/QuelvoConfig.cmake.in ${CMAKE_BINARY_DIR}/QuelvoConfig.cmake
                              INSTALL_DESTINATION ${QUELVO_CMAKE_PACKAGE_DIR})
# A C++ library without a stable binary interface: one release (major number) at a time.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuelvoConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QuelvoConfig.cmake ${CMAKE_BINARY_DIR}/QuelvoConfigVersion.cmake
        DESTINATION ${QUELVO_CMAKE_PACKAGE_DIR})

# The README's "Installing" says what the report needs of the system's fonts.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
