# The table of file kinds (screen/kinds.cpp), read for the build: each
# row's name, ending and description, so that the lists of endings that
# programs, packages and the installer need are made from the one table.
# tests/decoder/kinds_lists_test holds what is read here equal to the table
# the programs are compiled with.
#
# Sets ORVANE_KIND_NAMES, ORVANE_KIND_ENDINGS (each row's) and
# ORVANE_ENDINGS (each ending once, in the table's order); writes
# endings.txt (one a line), endings.nsh (the installer's) and the screen
# file type, ORVANE_FILE_TYPE, into the build folder.
set(kinds_source ${PROJECT_SOURCE_DIR}/screen/kinds.cpp)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kinds_source})
file(STRINGS ${kinds_source} kind_rows REGEX "^ *Kind{\"")
set(ORVANE_KIND_NAMES)
set(ORVANE_KIND_ENDINGS)
set(ORVANE_ENDINGS)
foreach(row IN LISTS kind_rows)
    if(NOT row MATCHES "^ *Kind{\"([a-z0-9-]+)\", *\"([a-z0-9]+)\",")
        message(FATAL_ERROR "screen/kinds.cpp: a row not of the form Kind{\"name\", \"ending\", ...}: ${row}")
    endif()
    list(APPEND ORVANE_KIND_NAMES ${CMAKE_MATCH_1})
    list(APPEND ORVANE_KIND_ENDINGS ${CMAKE_MATCH_2})
    if(NOT CMAKE_MATCH_2 IN_LIST ORVANE_ENDINGS)
        list(APPEND ORVANE_ENDINGS ${CMAKE_MATCH_2})
    endif()
endforeach()
if(NOT ORVANE_ENDINGS)
    message(FATAL_ERROR "screen/kinds.cpp: no rows found")
endif()

# The endings as a file, one a line, for scripts (the Windows test).
string(REPLACE ";" "\n" endings_lines "${ORVANE_ENDINGS}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/endings.txt CONTENT "${endings_lines}\n")

# The screen file type, for file managers, the thumbnailers and "Open
# with": ".scr" as the template has it, every other ending a light glob.
set(ORVANE_MIME_GLOBS)
foreach(ending IN LISTS ORVANE_ENDINGS)
    if(NOT ending STREQUAL "scr")
        string(APPEND ORVANE_MIME_GLOBS "    <glob pattern=\"*.${ending}\" weight=\"10\"/>\n")
    endif()
endforeach()
set(ORVANE_FILE_TYPE ${PROJECT_BINARY_DIR}/org.orvane.Orvane.xml)
configure_file(${PROJECT_SOURCE_DIR}/resources/org.orvane.Orvane.xml.in ${ORVANE_FILE_TYPE} @ONLY)

# The Windows installer's "Open with" entries, one for each ending: two
# macros over orvane.nsi's own (makensis -DENDINGS=<this file>).
set(open_with)
set(no_longer)
foreach(ending IN LISTS ORVANE_ENDINGS)
    string(APPEND open_with "    !insertmacro OpenWith \"${ending}\"\n")
    string(APPEND no_longer "    !insertmacro NoLongerOpenWith \"${ending}\"\n")
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/endings.nsh CONTENT
"; Made by the build from the table of kinds (cmake/Kinds.cmake).
!macro OpenWithEveryEnding
${open_with}!macroend
!macro NoLongerOpenWithEveryEnding
${no_longer}!macroend
")
