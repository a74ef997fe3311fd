# What the packages and the AppStream description say about the project: settings of the
# build, so that a distributor puts in their own.
set(QUINTREL_HOMEPAGE "https://www.kalvor.com/quintrel-editor" CACHE STRING
    "The project's home page (package Homepage, AppStream url)")
set(QUINTREL_MAINTAINER_NAME "Quintrel Editor developers" CACHE STRING
    "Who maintains the packages")
set(QUINTREL_MAINTAINER_EMAIL "quintrel-editor@kalvor.com" CACHE STRING
    "Where to write to the maintainers")
set(QUINTREL_MAINTAINER "${QUINTREL_MAINTAINER_NAME} <${QUINTREL_MAINTAINER_EMAIL}>")

# AppStream wants a reverse domain name without upper case, from the home page's host.
string(REGEX REPLACE "^[a-z]+://(www\\.)?([^/:]+).*$" "\\2" homepage_host "${QUINTREL_HOMEPAGE}")
string(REPLACE "." ";" host_parts "${homepage_host}")
list(REVERSE host_parts)
string(REPLACE ";" "." QUINTREL_APPSTREAM_DEVELOPER_ID "${host_parts}")
string(TOLOWER "${QUINTREL_APPSTREAM_DEVELOPER_ID}" QUINTREL_APPSTREAM_DEVELOPER_ID)
set(QUINTREL_APPSTREAM_ID "${QUINTREL_APPSTREAM_DEVELOPER_ID}.quintrel_editor")

# The release's date is the last commit's, not the build's, so that two builds of one tree
# give the same bytes; SOURCE_DATE_EPOCH, where set, wins, as reproducible builds define it.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(QUINTREL_RELEASE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE QUINTREL_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_result ERROR_QUIET)
    if(NOT git_result EQUAL 0 OR QUINTREL_RELEASE_EPOCH STREQUAL "")
        set(QUINTREL_RELEASE_EPOCH 0)
    endif()
endif()
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${QUINTREL_RELEASE_EPOCH})
string(TIMESTAMP QUINTREL_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP QUINTREL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

configure_file(${CMAKE_SOURCE_DIR}/packaging/quintrel-editor.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${QUINTREL_APPSTREAM_ID}.metainfo.xml @ONLY)
