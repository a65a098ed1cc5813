# What `cmake --install` lays down. By default, what a host needs: the shared library, librkdbhost.a,
# the public headers, a CMake package and a pkg-config file. The component "transport" adds
# rkdb::static and the inner layers' headers, for the author of a remote transport; it is installed
# only when asked for by name, beside the default.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/rkdbcore)

install(DIRECTORY include/ TYPE INCLUDE)
set_target_properties(rkdbhost PROPERTIES EXPORT_NAME host)
install(TARGETS rkdbcore rkdbhost EXPORT rkdbcore INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT rkdbcore NAMESPACE rkdb:: FILE rkdbcore-targets.cmake DESTINATION ${package_folder})

set(inner_headers ${CMAKE_INSTALL_INCLUDEDIR}/rkdb/internal)
target_include_directories(rkdbcore_static INTERFACE $<INSTALL_INTERFACE:${inner_headers}>)
set_target_properties(rkdbcore_static PROPERTIES EXPORT_NAME static)
install(DIRECTORY source/ DESTINATION ${inner_headers} COMPONENT transport EXCLUDE_FROM_ALL
        FILES_MATCHING PATTERN "*.h")
install(TARGETS rkdbcore_static EXPORT rkdbcore-transport COMPONENT transport EXCLUDE_FROM_ALL
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT rkdbcore-transport NAMESPACE rkdb:: FILE rkdbcore-transport-targets.cmake
        DESTINATION ${package_folder} COMPONENT transport EXCLUDE_FROM_ALL)

configure_package_config_file(cmake/rkdbcore-config.cmake.in rkdbcore-config.cmake
                              INSTALL_DESTINATION ${package_folder})
write_basic_package_version_file(rkdbcore-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/rkdbcore-config.cmake
              ${PROJECT_BINARY_DIR}/rkdbcore-config-version.cmake
        DESTINATION ${package_folder})

# The file finds the rest from its own place, so the prefix may be chosen at install time.
file(RELATIVE_PATH include_from_pkgconfig
     ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/rkdbcore.pc.in rkdbcore.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/rkdbcore.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
