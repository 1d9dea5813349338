# The table of file kinds (screen/kinds.cpp), read for the build: each
# row's name, ending and description, so that the lists of endings that
# programs, packages and the installer need are made from the one table.
# tests/decoder/kinds_lists_test holds what is read here equal to the table
# the programs are compiled with.
#
# Sets ORVANE_KIND_NAMES, ORVANE_KIND_ENDINGS (each row's) and
# ORVANE_ENDINGS (each ending once, in the table's order) and
# ORVANE_MIME_TYPES (each ending's file type); writes endings.txt (one a
# line), endings.nsh (the installer's) and the file types,
# ORVANE_FILE_TYPE, into the build folder.
set(kinds_source ${PROJECT_SOURCE_DIR}/screen/kinds.cpp)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kinds_source})
file(STRINGS ${kinds_source} kind_rows REGEX "^ *Kind{\"")
set(ORVANE_KIND_NAMES)
set(ORVANE_KIND_ENDINGS)
set(ORVANE_ENDINGS)
set(ORVANE_GAME_ENDINGS)
foreach(row IN LISTS kind_rows)
    if(NOT row MATCHES "^ *Kind{\"([a-z0-9-]+)\", *\"([a-z0-9$!]+)\",")
        message(FATAL_ERROR "screen/kinds.cpp: a row not of the form Kind{\"name\", \"ending\", ...}: ${row}")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(ending ${CMAKE_MATCH_2})
    list(APPEND ORVANE_KIND_NAMES ${name})
    list(APPEND ORVANE_KIND_ENDINGS ${ending})
    if(NOT ending IN_LIST ORVANE_ENDINGS)
        list(APPEND ORVANE_ENDINGS ${ending})
    endif()
    # A game file's row ends with where its screens are: &kName}.
    if(row MATCHES "&k[A-Za-z0-9]+},$")
        list(APPEND ORVANE_GAME_ENDINGS ${ending})
        set(game_name_${ending} ${name})
    endif()
endforeach()
# Zips are read by the window and the converter only: no program of the
# desktop is registered for every zip.
set(ORVANE_DESKTOP_ENDINGS ${ORVANE_ENDINGS})
list(REMOVE_ITEM ORVANE_DESKTOP_ENDINGS zip)
# The signatures of the game formats that have one, as content rules.
set(signature_tzx "ZXTape!")
set(signature_szx "ZXST")
set(signature_scl "SINCLAIR")
if(NOT ORVANE_ENDINGS)
    message(FATAL_ERROR "screen/kinds.cpp: no rows found")
endif()

# The endings as a file, one a line, for scripts (the Windows test).
string(REPLACE ";" "\n" endings_lines "${ORVANE_DESKTOP_ENDINGS}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/endings.txt CONTENT "${endings_lines}\n")

# The file types, one for each ending: the screen's for ".scr", and
# image/x-zx-spectrum-<ending> for the others, each with a light glob
# (resources/org.orvane.Orvane.xml.in says why). ORVANE_MIME_TYPES holds
# them in the order of ORVANE_ENDINGS; the lists below are for the
# entries, plugins and metadata made from templates.
set(ORVANE_MIME_TYPES)
set(ORVANE_DESKTOP_MIME_TYPES)
set(ORVANE_MIME_TYPES_XML)
foreach(ending IN LISTS ORVANE_ENDINGS)
    if(ending STREQUAL "scr")
        list(APPEND ORVANE_MIME_TYPES image/x-zx-spectrum-screen)
        list(APPEND ORVANE_DESKTOP_MIME_TYPES image/x-zx-spectrum-screen)
    elseif(ending STREQUAL "zip")
        list(APPEND ORVANE_MIME_TYPES application/zip)
    elseif(ending IN_LIST ORVANE_GAME_ENDINGS)
        set(type application/x-zx-spectrum-${game_name_${ending}})
        list(APPEND ORVANE_MIME_TYPES ${type})
        list(APPEND ORVANE_DESKTOP_MIME_TYPES ${type})
        string(APPEND ORVANE_MIME_TYPES_XML
            "  <mime-type type=\"${type}\">\n"
            "    <comment>ZX Spectrum ${game_name_${ending}} file</comment>\n"
            "    <generic-icon name=\"application-x-executable\"/>\n")
        if(DEFINED signature_${ending})
            string(APPEND ORVANE_MIME_TYPES_XML
                "    <magic priority=\"50\">\n"
                "      <match type=\"string\" value=\"${signature_${ending}}\" offset=\"0\"/>\n"
                "    </magic>\n")
        endif()
        string(APPEND ORVANE_MIME_TYPES_XML
            "    <glob pattern=\"*.${ending}\" weight=\"10\"/>\n"
            "  </mime-type>\n")
    else()
        list(APPEND ORVANE_MIME_TYPES image/x-zx-spectrum-${ending})
        list(APPEND ORVANE_DESKTOP_MIME_TYPES image/x-zx-spectrum-${ending})
        string(APPEND ORVANE_MIME_TYPES_XML
            "  <mime-type type=\"image/x-zx-spectrum-${ending}\">\n"
            "    <comment>ZX Spectrum picture (.${ending})</comment>\n"
            "    <generic-icon name=\"image-x-generic\"/>\n"
            "    <glob pattern=\"*.${ending}\" weight=\"10\"/>\n"
            "  </mime-type>\n")
    endif()
endforeach()
string(JOIN ";" ORVANE_MIME_TYPES_LIST ${ORVANE_DESKTOP_MIME_TYPES})
string(APPEND ORVANE_MIME_TYPES_LIST ";")
set(ORVANE_MEDIATYPES)
set(json_types)
foreach(type IN LISTS ORVANE_DESKTOP_MIME_TYPES)
    string(APPEND ORVANE_MEDIATYPES "    <mediatype>${type}</mediatype>\n")
    list(APPEND json_types "\"${type}\"")
endforeach()
list(JOIN json_types ", " ORVANE_JSON_MIME_TYPE_LIST)
set(ORVANE_FILE_TYPE ${PROJECT_BINARY_DIR}/org.orvane.Orvane.xml)
configure_file(${PROJECT_SOURCE_DIR}/resources/org.orvane.Orvane.xml.in ${ORVANE_FILE_TYPE} @ONLY)

# The Windows installer's "Open with" entries, one for each ending: two
# macros over orvane.nsi's own (makensis -DENDINGS=<this file>).
set(open_with)
set(no_longer)
foreach(ending IN LISTS ORVANE_DESKTOP_ENDINGS)
    # NSIS reads $ as the start of a variable; $$ is one.
    string(REPLACE "$" "$$" ending "${ending}")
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
