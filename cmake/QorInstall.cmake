include(CMakePackageConfigHelpers)

install(EXPORT QORVDNCoreTargets NAMESPACE QOR:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QORVDNCore)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QORVDNCoreConfig.cmake.in
    ${CMAKE_BINARY_DIR}/QORVDNCoreConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QORVDNCore)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QORVDNCoreConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QORVDNCoreConfig.cmake ${CMAKE_BINARY_DIR}/QORVDNCoreConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QORVDNCore)

# A pkg-config file for hosts that do not build with CMake. The platform libraries are listed
# in Libs because a host that includes the facade's headers calls into them directly.
get_property(QOR_PC_PLATFORM_LIBS GLOBAL PROPERTY QOR_PLATFORM_LIBRARIES)
list(TRANSFORM QOR_PC_PLATFORM_LIBS PREPEND "-l")
list(JOIN QOR_PC_PLATFORM_LIBS " " QOR_PC_PLATFORM_LIBS)
configure_file(${PROJECT_SOURCE_DIR}/cmake/qorvdncore.pc.in ${CMAKE_BINARY_DIR}/qorvdncore.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/qorvdncore.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
