# The Windows program's resources: the icon MAINICON (made from the PNG
# icons with icotool), version information and the application manifest
# (themed controls, per-monitor DPI awareness, UTF-8 code page, long paths).
set(ORVANE_ICON ${CMAKE_CURRENT_BINARY_DIR}/orvane.ico)
set(ORVANE_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/orvane.exe.manifest)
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
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/resources/windows/orvane.exe.manifest.in ${ORVANE_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/resources/windows/orvane.rc.in ${CMAKE_CURRENT_BINARY_DIR}/orvane.rc @ONLY)
target_sources(orvane PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/orvane.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/orvane.rc PROPERTIES
    OBJECT_DEPENDS "${ORVANE_ICON};${ORVANE_MANIFEST}")
