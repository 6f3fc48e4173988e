include(CMakePackageConfigHelpers)

install(EXPORT QORVDNCoreTargets NAMESPACE QOR:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QORVDNCore)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QORVDNCoreConfig.cmake.in
    ${CMAKE_BINARY_DIR}/QORVDNCoreConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QORVDNCore)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QORVDNCoreConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QORVDNCoreConfig.cmake ${CMAKE_BINARY_DIR}/QORVDNCoreConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QORVDNCore)
