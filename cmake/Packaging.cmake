# The Debian package (cpack -G DEB, run by scripts/package-deb.sh): the install tree under
# /usr, with the shared-library dependencies worked out from the binaries by dpkg-shlibdeps.
# What the binaries load at run time without linking it (the QML modules, the platform
# plugins) is named by hand.

set(QUINTREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quintrel-editor)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${QUINTREL_DOC_DIR})

# Debian policy wants a compressed changelog in every binary package; gzip -n keeps the
# package reproducible (no name or time stamp in the header).
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${changelog}
     "quintrel-editor (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}.\n\n"
     " -- Quintrel Editor developers <quintrel@example.com>  ${changelog_date}\n")
execute_process(COMMAND gzip -9nfk ${changelog} RESULT_VARIABLE gzip_result)
if(gzip_result EQUAL 0)
    install(FILES ${changelog}.gz DESTINATION ${QUINTREL_DOC_DIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quintrel-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kalvor)
set(CPACK_PACKAGE_CONTACT "Quintrel Editor developers <quintrel@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration editor for the Kalvor Quintrel M70")
set(CPACK_PACKAGE_DESCRIPTION
    "Edits every pad, knob, fader and transport button of the Kalvor Quintrel\n"
    "M70 USB MIDI pad controller, reads its configuration and writes it back,\n"
    "keeps presets in files and updates its firmware. Includes quintrel-cli,\n"
    "the controller from a terminal, and quintrel-sim, a simulated controller\n"
    "for trying the editor without one.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.example.com/quintrel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml-module-qtquick2, qml-module-qtquick-window2, qml-module-qtquick-controls2, \
qml-module-qtquick-templates2, qml-module-qtquick-layouts, qml-module-qtqml-models2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "jackd2")
include(CPack)
