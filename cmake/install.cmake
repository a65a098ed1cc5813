# What `cmake --install` lays down: libraries, headers, a CMake package and a pkg-config file.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/rkdbcore)

# The inner layers' headers come along for rkdb::static, which remote transports link.
set(inner_headers ${CMAKE_INSTALL_INCLUDEDIR}/rkdb/internal)
target_include_directories(rkdbcore_static INTERFACE $<INSTALL_INTERFACE:${inner_headers}>)
install(DIRECTORY include/ TYPE INCLUDE)
install(DIRECTORY source/ DESTINATION ${inner_headers} FILES_MATCHING PATTERN "*.h")

set_target_properties(rkdbhost PROPERTIES EXPORT_NAME host)
set_target_properties(rkdbcore_static PROPERTIES EXPORT_NAME static)
install(TARGETS rkdbcore rkdbhost rkdbcore_static EXPORT rkdbcore
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT rkdbcore NAMESPACE rkdb:: FILE rkdbcore-config.cmake DESTINATION ${package_folder})

write_basic_package_version_file(rkdbcore-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/rkdbcore-config-version.cmake DESTINATION ${package_folder})

# The file finds the rest from its own place, so the prefix may be chosen at install time.
file(RELATIVE_PATH include_from_pkgconfig
     ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/rkdbcore.pc.in rkdbcore.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/rkdbcore.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
