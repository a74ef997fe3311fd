# Builds the editor's resources (scene documents compiled ahead of time, images, translations,
# the application icon) into an object library. Linking the object library into an executable runs the resources'
# static registration before main().

function(quintrel_write_qrc out_file prefix base_dir)
    set(content "<RCC>\n  <qresource prefix=\"${prefix}\">\n")
    foreach(file IN LISTS ARGN)
        file(RELATIVE_PATH alias ${base_dir} ${file})
        string(APPEND content "    <file alias=\"${alias}\">${file}</file>\n")
    endforeach()
    string(APPEND content "  </qresource>\n</RCC>\n")
    if(EXISTS ${out_file})
        file(READ ${out_file} old)
    endif()
    if(NOT "${old}" STREQUAL "${content}")
        file(WRITE ${out_file} "${content}")
    endif()
endfunction()

function(quintrel_add_resources target)
    set(gen ${CMAKE_BINARY_DIR}/resources)

    file(GLOB_RECURSE qml_files CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/qml/*.qml ${CMAKE_SOURCE_DIR}/qml/*.js ${CMAKE_SOURCE_DIR}/qml/*qmldir)
    quintrel_write_qrc(${gen}/qml.qrc /qml ${CMAKE_SOURCE_DIR}/qml ${qml_files})

    file(GLOB_RECURSE img_files CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/img/*.png ${CMAKE_SOURCE_DIR}/img/*.ico)
    quintrel_write_qrc(${gen}/img.qrc /img ${CMAKE_SOURCE_DIR}/img ${img_files})

    file(GLOB ts_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/i18n/*.ts)
    set_source_files_properties(${ts_files} PROPERTIES OUTPUT_LOCATION ${gen}/i18n)
    qt5_add_translation(qm_files ${ts_files})
    quintrel_write_qrc(${gen}/i18n.qrc /i18n ${gen}/i18n ${qm_files})

    # The application icon lives beside the desktop entry; the windows carry it too.
    quintrel_write_qrc(${gen}/icons.qrc /icons ${CMAKE_SOURCE_DIR}/packaging
                       ${CMAKE_SOURCE_DIR}/packaging/quintrel-editor.png)

    qtquick_compiler_add_resources(qml_sources ${gen}/qml.qrc)
    qt5_add_resources(other_sources ${gen}/img.qrc ${gen}/i18n.qrc ${gen}/icons.qrc)
    add_library(${target} OBJECT ${qml_sources} ${other_sources})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTORCC OFF)
    target_link_libraries(${target} PRIVATE Qt5::Core Qt5::Qml)
endfunction()
