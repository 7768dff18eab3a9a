# What `cmake --install build --prefix P` puts in P:
#   bin/                 the programs and the user tools
#   lib/                 libzeq and libvornik with versioned sonames, pkg-config and CMake package files
#   lib/atlas/           the platform libraries: private to the project, their names would clash
#   include/zeq, vornik  the public headers
#   share/doc/atlas/     README, LICENSE, architecture notes
# Everything finds its libraries relative to itself, never through the build folder.
# Component "engine" is the linkable engine alone (libraries, headers, package files).
include(GNUInstallDirs)

set(ATLAS_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/atlas)

# Every shared platform library, found in the build's folders: a library added later cannot be
# forgotten here (the installed programs would not start).
function(atlas_shared_platform_libraries dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(found)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" AND t MATCHES "^platform_")
      list(APPEND found ${t})
    endif()
  endforeach()
  foreach(child ${children})
    atlas_shared_platform_libraries(${child} child_found)
    list(APPEND found ${child_found})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
atlas_shared_platform_libraries(${PROJECT_SOURCE_DIR} _atlas_platform_libs)
set_target_properties(${_atlas_platform_libs} PROPERTIES INSTALL_RPATH "$ORIGIN")
# The engine needs the two lowest layers, and its globe control the window manager, COM and the
# control framework; the programs need them all.
set(_atlas_engine_platform_libs platform_base platform_gdi platform_user platform_com platform_atl)
install(TARGETS ${_atlas_engine_platform_libs} LIBRARY DESTINATION ${ATLAS_PRIVATE_LIBDIR} COMPONENT engine)
list(REMOVE_ITEM _atlas_platform_libs ${_atlas_engine_platform_libs})
install(TARGETS ${_atlas_platform_libs} LIBRARY DESTINATION ${ATLAS_PRIVATE_LIBDIR} COMPONENT programs)

foreach(lib zeq vornik)
  set_target_properties(${lib} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION 1 INSTALL_RPATH "$ORIGIN/atlas")
  install(TARGETS ${lib} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT engine COMPONENT engine)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/globe-engine/include/zeq/zeqlib.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zeq COMPONENT engine)
install(FILES ${PROJECT_SOURCE_DIR}/vornik/include/vornik/vornik.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vornik COMPONENT engine)

set(PC_SOVERSION 1)
foreach(pair "zeq|globe engine" "vornik|atlas globe library (labels, styles, label drawing)")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 PC_NAME)
  list(GET pair 1 PC_DESCRIPTION)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/install/zeq.pc.in ${CMAKE_BINARY_DIR}/install/${PC_NAME}.pc @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/install/PackageConfig.cmake.in
    ${CMAKE_BINARY_DIR}/install/${PC_NAME}Config.cmake @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/install/${PC_NAME}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT engine)
  install(FILES ${CMAKE_BINARY_DIR}/install/${PC_NAME}Config.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/${PC_NAME} COMPONENT engine)
endforeach()

set(_atlas_programs)
foreach(program Orvisto launcher introreel autorun make-globe zeq-render make-sample-atlas sample-render pgdump pgfmt
                mkkwd kwdump mklabelrec vornik-write mkbookmarks make-compound-archive)
  if(TARGET ${program})
    list(APPEND _atlas_programs ${program})
  endif()
endforeach()
set_target_properties(${_atlas_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR};$ORIGIN/../${ATLAS_PRIVATE_LIBDIR}")
install(TARGETS ${_atlas_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

# The catalog list control's server module, loaded by containers from the private folder.
if(TARGET OklamoObjects)
  set_target_properties(OklamoObjects PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS OklamoObjects LIBRARY DESTINATION ${ATLAS_PRIVATE_LIBDIR} COMPONENT programs)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/docs/architecture.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)

# The whole install as a user makes it, run from outside the build folder.
add_test(NAME installed_programs
  COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/install/installed_programs.sh ${CMAKE_BINARY_DIR})
