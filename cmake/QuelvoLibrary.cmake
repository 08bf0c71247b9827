# Include folders. Every unit includes by the path from the source root ("platform/db/DataSet.h"),
# but the source root is on no include path: a target sees its own folder's headers and the
# public headers of the libraries it links, each set laid out under build/include/ as links to
# the sources. An include against the direction of the layers therefore does not compile
# (tests/layers proves it).
#   include/<target>/public/   the headers the target's users may include (its INTERFACE)
#   include/<target>/private/  every header of its folder (its own units only)
#   include/tests/             the headers of tests/ and bench/, for test programs and benchmarks

# quelvo_link_headers(folder PATHS path... FROM file...): `folder` holds exactly the given
# files, each under its path from the source root; FROM names them, in the same order.
function(quelvo_link_headers folder)
  cmake_parse_arguments(ARG "" "" "PATHS;FROM" ${ARGN})
  file(MAKE_DIRECTORY ${folder})
  # A header dropped from a list must stop being includable: stale links go.
  file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
  foreach(path IN LISTS present)
    if(NOT path IN_LIST ARG_PATHS)
      file(REMOVE ${folder}/${path})
    endif()
  endforeach()
  foreach(path source IN ZIP_LISTS ARG_PATHS ARG_FROM)
    if(NOT IS_SYMLINK ${folder}/${path} AND NOT EXISTS ${folder}/${path})
      get_filename_component(parent ${folder}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      # Links, so that an edited header is seen without configuring again; a copy where the
      # file system has no links.
      file(CREATE_LINK ${source} ${folder}/${path} SYMBOLIC COPY_ON_ERROR)
    endif()
  endforeach()
endfunction()

# quelvo_headers(target [FOLDER dir] [PUBLIC_HEADERS h...] [ALL_PUBLIC] [RECURSE]
#                [GENERATED file...])
# The include folders of a target whose sources are in FOLDER (the current folder by default).
# PUBLIC_HEADERS (paths from that folder) are what its users may include; ALL_PUBLIC makes every
# header of the folder public, RECURSE takes the headers of its subfolders as well. GENERATED
# headers of the current build folder join the private ones at their path from the build root.
function(quelvo_headers target)
  cmake_parse_arguments(ARG "ALL_PUBLIC;RECURSE" "FOLDER" "PUBLIC_HEADERS;GENERATED" ${ARGN})
  set(source_dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_FOLDER)
    set(source_dir ${ARG_FOLDER})
  endif()
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} own RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${source_dir}/*.h)
  list(SORT own)
  set(public)
  if(ARG_ALL_PUBLIC)
    set(public ${own})
  endif()
  foreach(header IN LISTS ARG_PUBLIC_HEADERS)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${source_dir}/${header})
    if(NOT path IN_LIST own)
      message(FATAL_ERROR "${target}: public header ${header} is not a header of ${source_dir}")
    endif()
    list(APPEND public ${path})
  endforeach()
  list(REMOVE_DUPLICATES public)

  set(private_paths ${own})
  list(TRANSFORM own PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE private_sources)
  foreach(generated IN LISTS ARG_GENERATED)
    file(RELATIVE_PATH path ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/${generated})
    list(APPEND private_paths ${path})
    list(APPEND private_sources ${CMAKE_CURRENT_BINARY_DIR}/${generated})
  endforeach()

  set(folder ${PROJECT_BINARY_DIR}/include/${target})
  list(TRANSFORM public PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE public_sources)
  quelvo_link_headers(${folder}/public PATHS ${public} FROM ${public_sources})
  quelvo_link_headers(${folder}/private PATHS ${private_paths} FROM ${private_sources})
  set_target_properties(${target} PROPERTIES QUELVO_PUBLIC_HEADERS "${public}"
                                             QUELVO_PRIVATE_INCLUDE_DIR ${folder}/private)

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${folder}/public>)
    return()
  endif()
  target_include_directories(${target} PRIVATE ${folder}/private)
  if(public)
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${folder}/public>
                                                   $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  endif()
endfunction()

# quelvo_private_headers(target OF library...): `target` (a test or a benchmark of those
# libraries) may include their private headers too. The one way past the public folders.
function(quelvo_private_headers target)
  cmake_parse_arguments(ARG "" "" "OF" ${ARGN})
  foreach(library IN LISTS ARG_OF)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},QUELVO_PRIVATE_INCLUDE_DIR>)
  endforeach()
endfunction()

# quelvo_test_headers(target): `target` may include the headers of the tests and the benchmarks
# ("tests/support/...", "bench/Compare.h"). Test programs, their helper libraries and the
# benchmarks; nothing that ships.
function(quelvo_test_headers target)
  set(folder ${PROJECT_BINARY_DIR}/include/tests)
  get_property(laid_out GLOBAL PROPERTY QUELVO_TEST_HEADERS_LAID_OUT)
  if(NOT laid_out)
    file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*.h
         ${PROJECT_SOURCE_DIR}/bench/*.h)
    list(TRANSFORM headers PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
    quelvo_link_headers(${folder} PATHS ${headers} FROM ${sources})
    set_property(GLOBAL PROPERTY QUELVO_TEST_HEADERS_LAID_OUT TRUE)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" OR type STREQUAL "MODULE_LIBRARY")
    target_include_directories(${target} PRIVATE ${folder})
  else()
    # A helper library of the tests: its headers are its users' too.
    target_include_directories(${target} PUBLIC ${folder})
  endif()
endfunction()

# quelvo_library(target SOURCES ... LINKS ... [PUBLIC_HEADERS ...] [ALL_HEADERS_PUBLIC]
#                [HEADERS_FROM dir] [HEADERS_RECURSE])
# A shared library of the platform or the suite: hidden symbols. Its Export.h declares the
# export macro from <TARGET>_BUILDING (quelvo_core: QUELVO_CORE_BUILDING), defined here. Its
# users may include PUBLIC_HEADERS only (quelvo_headers); HEADERS_FROM is the folder of its
# headers where that is not the current one; HEADERS_RECURSE takes its subfolders' headers as its
# own too (a library whose pieces sit in subfolders).
function(quelvo_library target)
  cmake_parse_arguments(ARG "ALL_HEADERS_PUBLIC;HEADERS_RECURSE" "HEADERS_FROM" "SOURCES;LINKS;PUBLIC_HEADERS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  string(TOUPPER ${target} upper)
  target_compile_definitions(${target} PRIVATE ${upper}_BUILDING)
  set(folder)
  if(ARG_HEADERS_FROM)
    set(folder FOLDER ${ARG_HEADERS_FROM})
  endif()
  if(ARG_HEADERS_RECURSE)
    list(APPEND folder RECURSE)
  endif()
  if(ARG_ALL_HEADERS_PUBLIC)
    quelvo_headers(${target} ${folder} ALL_PUBLIC RECURSE)
  else()
    quelvo_headers(${target} ${folder} PUBLIC_HEADERS ${ARG_PUBLIC_HEADERS})
  endif()
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  # SONAME libquelvo_x.so.<major>; the libraries beside it are found through $ORIGIN, in the
  # build tree as where it is installed.
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                                             INSTALL_RPATH "$ORIGIN")
  # Installed by cmake/QuelvoInstall.cmake, which reads this list.
  set_property(GLOBAL APPEND PROPERTY QUELVO_LIBRARIES ${target})
endfunction()

# quelvo_test(target SOURCES ... LINKS ... [LABELS ...] [PRIVATE_HEADERS_OF library...])
# A GoogleTest program under CTest, with the shared test main (offscreen Qt platform).
# LABELS mark its cases for `ctest -L` (the sanitizer run picks the "entries" label).
# PRIVATE_HEADERS_OF names the libraries whose inner pieces it tests (quelvo_private_headers).
function(quelvo_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;LABELS;PRIVATE_HEADERS_OF" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE quelvo_testmain ${ARG_LINKS} GTest::gtest GTest::gmock)
  quelvo_test_headers(${target})
  quelvo_private_headers(${target} OF ${ARG_PRIVATE_HEADERS_OF})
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
