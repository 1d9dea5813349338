# The Windows programs' resources: the icon MAINICON (made from the PNG
# icons with icotool), version information and the application manifest
# (themed controls, per-monitor DPI awareness, UTF-8 code page, long paths),
# the same for the window and the converter.
set(ORVANE_ICON ${CMAKE_CURRENT_BINARY_DIR}/orvane.ico)
set(icon_sources)
foreach(size 16 24 32 48 64 128)
    list(APPEND icon_sources ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/orvane-${size}.png)
endforeach()
find_program(ICOTOOL icotool REQUIRED)
add_custom_command(OUTPUT ${ORVANE_ICON}
    COMMAND ${ICOTOOL} --create --output=${ORVANE_ICON} ${icon_sources}
            --raw=${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/orvane-256.png
    DEPENDS ${icon_sources} ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/orvane-256.png
    COMMENT "Making orvane.ico" VERBATIM)

# Gives `target`, the program `program`.exe, its resources; `identity` names
# it in its manifest and `description` in its version information.
function(orvane_windows_resources target program identity description)
    set(ORVANE_PROGRAM ${program})
    set(ORVANE_PROGRAM_IDENTITY ${identity})
    set(ORVANE_PROGRAM_DESCRIPTION ${description})
    set(ORVANE_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${program}.exe.manifest)
    set(resources ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/resources/windows/orvane.exe.manifest.in ${ORVANE_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/resources/windows/orvane.rc.in ${resources} @ONLY)
    target_sources(${target} PRIVATE ${resources})
    set_source_files_properties(${resources} TARGET_DIRECTORY ${target} PROPERTIES
        OBJECT_DEPENDS "${ORVANE_ICON};${ORVANE_MANIFEST}")
endfunction()

orvane_windows_resources(orvane orvane ${ORVANE_APP_ID} "Orvane: ${PROJECT_DESCRIPTION}")
orvane_windows_resources(orvane-convert orvane-convert ${ORVANE_APP_ID}.Convert
    "Orvane: ZX Spectrum screen files to PNG")
