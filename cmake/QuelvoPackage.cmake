# The Debian package quelvo_<version>_<arch>.deb (`make deb`): the installed tree under
# /opt/quelvo, and quelvo-host and quelvo-demo in /usr/bin as links to it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelvo)
set(CPACK_PACKAGE_VENDOR "Quelvo Software")
set(CPACK_PACKAGE_CONTACT "Quelvo Software <soporte@quelvo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quelvo payroll host with the cost-distribution screen CNmDiZem")
set(CPACK_PACKAGE_DESCRIPTION
    "The host quelvo-host with the plug-in CNmDiZem.qpx (the maintenance screen of the payroll's\n"
    "cost distribution), the administrator's tool quelvo-demo, the shared libraries under them,\n"
    "and the headers and CMake package (find_package(Quelvo)) of the platform libraries.\n"
    "The report prints in Liberation Sans and Liberation Sans Narrow (fonts-liberation).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/quelvo)
# The installed files carry no debugging sections, which would name the build's folders.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Depends from the libraries the binaries link (dpkg-shlibdeps), and what is found at run
# time instead of linked: the report's fonts through fontconfig.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# The package's own libraries satisfy the binaries' links among themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

# The links in /usr/bin are added to the staged tree just before it is packed: `cmake
# --install` to any prefix leaves the system's folders alone.
set(CPACK_QUELVO_LINKS quelvo-host quelvo-demo)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageLinks.cmake)

include(CPack)
