# Installing like a desktop application: the program and orvik-tool, the program's own files
# under share/orvik-rss (copied into the user's data directory at the first start), the
# desktop entry, the AppStream file and the icon in the sizes desktops look for. cpack -G DEB
# packs the same as a Debian package.
include(GNUInstallDirs)

install(TARGETS orvik-rss orvik-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(orvik_share ${CMAKE_INSTALL_DATADIR}/orvik-rss)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/templates ${PROJECT_SOURCE_DIR}/resources/css
        DESTINATION ${orvik_share})
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/help)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/help DESTINATION ${orvik_share})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/resources/sample.opml DESTINATION ${orvik_share})
install(FILES ${orvik_qm_files} DESTINATION ${orvik_share}/translations)

set(orvik_desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
install(FILES ${orvik_desktop}/orvik-rss.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${orvik_desktop}/orvik-rss.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/generated/orvik-rss.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/orvik-rss.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME org.orvik.OrvikRss.metainfo.xml)
install(FILES ${orvik_desktop}/orvik-rss.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Bitmaps of the icon for the desktops and menus that do not draw SVG.
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
    set(orvik_icon_pngs)
    foreach(size IN ITEMS 16 24 32 48 64 128 256)
        set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/orvik-rss.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}
            COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${orvik_desktop}/orvik-rss.svg
            DEPENDS ${orvik_desktop}/orvik-rss.svg)
        list(APPEND orvik_icon_pngs ${png})
        install(FILES ${png}
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(orvik_icons ALL DEPENDS ${orvik_icon_pngs})
endif()

set(CPACK_PACKAGE_NAME orvik-rss)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop reader of RSS and Atom feeds")
set(CPACK_PACKAGE_CONTACT "Orvik RSS Aggregator developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The libraries the programs link come from dpkg-shlibdeps; what they load at run time is
# named here: the web engine's own process, Qt's platform and SVG image plugins and its
# Russian texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6webenginecore6-bin, qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n")
include(CPack)

# The install, the program started from it, and the package.
add_test(NAME install COMMAND ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh
                              ${CMAKE_BINARY_DIR})
set_tests_properties(install PROPERTIES LABELS install RUN_SERIAL TRUE TIMEOUT 900)
