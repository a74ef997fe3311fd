# The Debian packages (cpack -G DEB, run by scripts/package-deb.sh), one for each install
# component: quintrel-editor, quintrel-cli and quintrel-sim, the install tree under /usr, with
# the shared-library dependencies worked out from the binaries by dpkg-shlibdeps. What the
# binaries load at run time without linking it (the QML modules, the fonts) is named by hand.

# Debian policy wants the copyright file and a compressed changelog in every binary package;
# gzip -n keeps the package reproducible (no name or time stamp in the header). Dated by the
# last commit (cmake/Metadata.cmake), so that two builds give the same bytes.
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
file(WRITE ${changelog}
     "quintrel-editor (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}.\n\n"
     " -- ${QUINTREL_MAINTAINER}  ${QUINTREL_CHANGELOG_DATE}\n")
execute_process(COMMAND gzip -9nfk ${changelog} RESULT_VARIABLE gzip_result)
set(components editor cli sim)
set(component_packages quintrel-editor quintrel-cli quintrel-sim)
foreach(component package IN ZIP_LISTS components component_packages)
    set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${package})
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${doc_dir}
            COMPONENT ${component})
    if(gzip_result EQUAL 0)
        install(FILES ${changelog}.gz DESTINATION ${doc_dir} COMPONENT ${component})
    endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL editor cli sim)
set(CPACK_PACKAGE_NAME quintrel-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kalvor)
set(CPACK_PACKAGE_CONTACT "${QUINTREL_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUINTREL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_EDITOR_PACKAGE_NAME quintrel-editor)
set(CPACK_DEBIAN_EDITOR_DESCRIPTION
    "configuration editor for the Kalvor Quintrel M70\n"
    "Edits every pad, knob, fader and transport button of the Kalvor Quintrel\n"
    "M70 USB MIDI pad controller, reads its configuration and writes it back,\n"
    "keeps presets in files and updates its firmware.")
# The scene starts in Chinese: without a CJK font its text is boxes. --demo's firmware
# server is pyftpdlib.
set(CPACK_DEBIAN_EDITOR_PACKAGE_DEPENDS
    "quintrel-cli (= ${PROJECT_VERSION}), fonts-noto-cjk, qml-module-qtquick2, \
qml-module-qtquick-window2, qml-module-qtquick-controls2, qml-module-qtquick-templates2, \
qml-module-qtquick-layouts, qml-module-qtqml-models2")
set(CPACK_DEBIAN_EDITOR_PACKAGE_RECOMMENDS "jackd2, quintrel-sim (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_EDITOR_PACKAGE_SUGGESTS "python3-pyftpdlib")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME quintrel-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "the Kalvor Quintrel M70 pad controller from a terminal\n"
    "quintrel-cli reads, writes and compares the configuration of the Kalvor\n"
    "Quintrel M70, keeps it in presets or as JSON and updates its firmware,\n"
    "without a display (for scripts, backups, SSH).")
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS "jackd2")

set(CPACK_DEBIAN_SIM_PACKAGE_NAME quintrel-sim)
set(CPACK_DEBIAN_SIM_DESCRIPTION
    "simulated Kalvor Quintrel M70 pad controller\n"
    "quintrel-sim plays the Kalvor Quintrel M70 on JACK MIDI or the ALSA\n"
    "sequencer, for trying quintrel-editor and quintrel-cli without one.")
set(CPACK_DEBIAN_SIM_PACKAGE_RECOMMENDS "jackd2")
include(CPack)
