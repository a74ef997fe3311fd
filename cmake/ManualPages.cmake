# A manual page for each program, written by help2man from its --help in the build, so that
# the page says what the program says. Without help2man the pages are left out.
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
    message(STATUS "help2man not found: no manual pages")
    return()
endif()

function(quintrel_manual_page target component summary)
    set(page ${CMAKE_BINARY_DIR}/man/${target}.1)
    # --version-string: quintrel-sim's --version takes the firmware version it plays.
    # SOURCE_DATE_EPOCH dates the page by the last commit, as the changelog.
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${QUINTREL_RELEASE_EPOCH}
                ${HELP2MAN} --no-info --section=1 --name=${summary}
                --version-string=${PROJECT_VERSION} --output=${page} $<TARGET_FILE:${target}>
        COMMAND gzip -9nf ${page}
        DEPENDS ${target}
        COMMENT "Manual page of ${target}"
        VERBATIM)
    add_custom_target(${target}-manual ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

quintrel_manual_page(quintrel-editor editor
                     "configuration editor for the Kalvor Quintrel M70 pad controller")
quintrel_manual_page(quintrel-cli cli "the Kalvor Quintrel M70 pad controller from a terminal")
if(TARGET quintrel-sim)
    quintrel_manual_page(quintrel-sim sim "a simulated Kalvor Quintrel M70 pad controller")
endif()
