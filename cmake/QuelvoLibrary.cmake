# quelvo_library(target SOURCES ... LINKS ...)
# A shared library of the platform or the suite: hidden symbols. Its Export.h declares the
# export macro from <TARGET>_BUILDING (quelvo_core: QUELVO_CORE_BUILDING), defined here.
function(quelvo_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  string(TOUPPER ${target} upper)
  target_compile_definitions(${target} PRIVATE ${upper}_BUILDING)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                             $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  # SONAME libquelvo_x.so.<major>; the libraries beside it are found through $ORIGIN, in the
  # build tree as where it is installed.
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                                             INSTALL_RPATH "$ORIGIN")
  # Installed by cmake/QuelvoInstall.cmake, which reads this list.
  set_property(GLOBAL APPEND PROPERTY QUELVO_LIBRARIES ${target})
endfunction()

# quelvo_test(target SOURCES ... LINKS ... [LABELS ...])
# A GoogleTest program under CTest, with the shared test main (offscreen Qt platform).
# LABELS mark its cases for `ctest -L` (the sanitizer run picks the "entries" label).
function(quelvo_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE quelvo_testmain ${ARG_LINKS} GTest::gtest GTest::gmock)
  if(TARGET quelvo_sanitizer_options)
    target_link_libraries(${target} PRIVATE quelvo_sanitizer_options)
  endif()
  set(labels "${ARG_LABELS}")
  if(NOT labels)
    set(labels unit)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${labels}")
endfunction()
