# The Debian packages, split as a distribution splits them: the viewer with
# the converter and the thumbnailer; each plugin on its own, so that the
# viewer pulls in no other toolkit and a plugin not the viewer; and the
# screen file type, which they all use. Each holds the licence and the
# changelog in its own doc folder (packaging/CMakeLists.txt).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "Orvane developers")
set(CPACK_PACKAGE_CONTACT "Orvane developers <developers@orvane.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Each package's synopsis is the first line of its description: the summary
# is left at CPack's default, the one value it does not put before them.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's packages are for the architecture it builds for, which
# CPack would otherwise take from the build machine.
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
    execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
set(orvane_common_dependency "orvane-common (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_VIEWER_PACKAGE_NAME orvane)
# Qt loads its platform plugins at run time, out of sight of shlibdeps.
set(CPACK_DEBIAN_VIEWER_PACKAGE_DEPENDS "qt6-qpa-plugins, ${orvane_common_dependency}")
# Named for whoever looks, installed by no one's default: each brings a
# toolkit the viewer does not need.
set(CPACK_DEBIAN_VIEWER_PACKAGE_SUGGESTS
    "orvane-qt6-image-plugin, orvane-qt5-image-plugin, orvane-gdk-pixbuf-loader, orvane-kde-thumbnailer")
set(CPACK_DEBIAN_VIEWER_DESCRIPTION "viewer for ZX Spectrum screen files
Orvane lists the ZX Spectrum screen files (.scr) of a folder and shows the
selected one exactly, in the Spectrum's eight colours, at its natural size or
stretched to fill the window with sharp pixels.
.
The package also holds orvane-convert, which writes screen files as PNG
pictures, and orvane-thumbnailer, which makes the file managers' thumbnails
of them.")

set(CPACK_DEBIAN_COMMON_PACKAGE_NAME orvane-common)
set(CPACK_DEBIAN_COMMON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_COMMON_DESCRIPTION "ZX Spectrum screen file type
The file type of ZX Spectrum screen files (image/x-zx-spectrum-screen, known
by the .scr ending), through which file managers and toolkits find Orvane's
programs and plugins for them.")

set(CPACK_DEBIAN_QT6_PLUGIN_PACKAGE_NAME orvane-qt6-image-plugin)
set(CPACK_DEBIAN_QT6_PLUGIN_PACKAGE_DEPENDS "${orvane_common_dependency}")
set(CPACK_DEBIAN_QT6_PLUGIN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_QT6_PLUGIN_DESCRIPTION "Qt 6 image plugin for ZX Spectrum screen files
An image format plugin through which every Qt 6 program that reads pictures
(image viewers, editors, file managers) opens ZX Spectrum screen files, in
the colours and formats chosen in Orvane's window.")

# Made by a build against Qt 5 (ORVANE_QT_MAJOR_VERSION=5), on its own.
set(CPACK_DEBIAN_QT5_PLUGIN_PACKAGE_NAME orvane-qt5-image-plugin)
set(CPACK_DEBIAN_QT5_PLUGIN_PACKAGE_DEPENDS "${orvane_common_dependency}")
set(CPACK_DEBIAN_QT5_PLUGIN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_QT5_PLUGIN_DESCRIPTION "Qt 5 image plugin for ZX Spectrum screen files
An image format plugin through which every Qt 5 program that reads pictures
(image viewers such as Gwenview, qimgv and LXImage-Qt, editors, file
managers) opens ZX Spectrum screen files, in the colours and formats chosen
in Orvane's window.")

# Made by a build against Qt 5 with KDE Frameworks 5's KIO. Useless
# without the thumbnail worker that loads it.
set(CPACK_DEBIAN_KDE_THUMBNAILER_PACKAGE_NAME orvane-kde-thumbnailer)
set(CPACK_DEBIAN_KDE_THUMBNAILER_PACKAGE_DEPENDS "kio-extras, ${orvane_common_dependency}")
set(CPACK_DEBIAN_KDE_THUMBNAILER_PACKAGE_SECTION kde)
set(CPACK_DEBIAN_KDE_THUMBNAILER_DESCRIPTION "KDE thumbnails of ZX Spectrum screen files
A thumbnail plugin for KDE's file previews (Dolphin, file dialogs and every
program that asks KIO for previews) that shows ZX Spectrum screen files in
the colours and formats chosen in Orvane's window, as Orvane's own
thumbnailer makes them for other file managers.")

set(CPACK_DEBIAN_GDK_PIXBUF_LOADER_PACKAGE_NAME orvane-gdk-pixbuf-loader)
set(CPACK_DEBIAN_GDK_PIXBUF_LOADER_PACKAGE_DEPENDS "${orvane_common_dependency}")
set(CPACK_DEBIAN_GDK_PIXBUF_LOADER_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_GDK_PIXBUF_LOADER_DESCRIPTION "gdk-pixbuf loader for ZX Spectrum screen files
A gdk-pixbuf loader through which GTK programs that read pictures (Eye of
GNOME, file chooser previews, gdk-pixbuf's thumbnailer) open ZX Spectrum
screen files.")

# ORVANE_PACKAGES, from packaging/CMakeLists.txt: each component and its
# package.
set(package_list ${ORVANE_PACKAGES})
while(package_list)
    list(POP_FRONT package_list component package)
    list(APPEND CPACK_COMPONENTS_ALL ${component})
endwhile()
include(CPack)
