# SPDX-License-Identifier: GPL-3.0-or-later
# Installation, desktop integration and the Debian package.
#
#   cmake --install <build> [--prefix DIR]   lays out the programs, the desktop entry, the AppStream
#                                            metainfo, the MIME types, the icons, the man pages and
#                                            the copyright file and changelog
#   cmake --build <build> --target package   builds patchmorph_<version>_<arch>.deb with CPack
#
# The version comes from project() alone; the metainfo and the man pages are filled in from it.
# Where the source is published comes from PATCHMORPH_SOURCE_URL (see CMakeLists.txt): without it
# no web address is written anywhere, rather than a made-up one.

include(GNUInstallDirs)

# This project has no domain of its own yet, so its application id sits under example.org. The id
# is a name only: nothing is fetched from it or sent to it.
set(PATCHMORPH_APP_ID "org.example.Patchmorph")
# The package's doc directory: the copyright file and the changelog, where Debian looks for them.
# The About window finds the copyright file from the program's own directory (app/projectContact.h).
set(PATCHMORPH_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/patchmorph)
# Date of the release named by PROJECT_VERSION, shown in the metainfo and the man page.
set(PATCHMORPH_RELEASE_DATE "2026-12-20")
# Sizes of the rendered application icon, beside the scalable one.
set(PATCHMORPH_ICON_SIZES 16 22 24 32 48 64 128 256)

set(_pm_data_out ${CMAKE_BINARY_DIR}/data)
set(_pm_svg ${CMAKE_SOURCE_DIR}/data/${PATCHMORPH_APP_ID}.svg)
set(_pm_desktop ${CMAKE_SOURCE_DIR}/data/${PATCHMORPH_APP_ID}.desktop)
set(_pm_metainfo ${_pm_data_out}/${PATCHMORPH_APP_ID}.metainfo.xml)
set(_pm_mime ${CMAKE_SOURCE_DIR}/data/${PATCHMORPH_APP_ID}.mime.xml)
set(_pm_manpage ${_pm_data_out}/man/patchmorph-cli.1)
set(_pm_window_manpage ${_pm_data_out}/man/patchmorph.1)
set(_pm_copyright ${_pm_data_out}/doc/copyright)
set(_pm_changelog ${_pm_data_out}/doc/changelog)

if(PATCHMORPH_SOURCE_URL)
  set(PATCHMORPH_METAINFO_URL "\n  <url type=\"homepage\">${PATCHMORPH_SOURCE_URL}</url>")
  set(PATCHMORPH_COPYRIGHT_SOURCE "\nSource: ${PATCHMORPH_SOURCE_URL}")
else()
  set(PATCHMORPH_METAINFO_URL "")
  set(PATCHMORPH_COPYRIGHT_SOURCE "")
endif()
configure_file(${CMAKE_SOURCE_DIR}/data/${PATCHMORPH_APP_ID}.metainfo.xml.in ${_pm_metainfo} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/docs/patchmorph-cli.1.in ${_pm_manpage} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/docs/patchmorph.1.in ${_pm_window_manpage} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/copyright.in ${_pm_copyright} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/changelog ${_pm_changelog} COPYONLY)

# Man pages and the changelog are installed compressed, as Debian does; -n keeps the time stamp
# and name out of the archive so that the same text gives the same bytes.
find_program(PATCHMORPH_GZIP gzip)
if(NOT PATCHMORPH_GZIP)
  message(FATAL_ERROR "gzip is needed to install the man pages and the changelog")
endif()
set(_pm_generated "")
foreach(_text ${_pm_manpage} ${_pm_window_manpage} ${_pm_changelog})
  get_filename_component(_text_name ${_text} NAME)
  add_custom_command(
    OUTPUT ${_text}.gz
    COMMAND ${PATCHMORPH_GZIP} -9 -n -k -f ${_text}
    DEPENDS ${_text}
    COMMENT "Compressing ${_text_name}"
    VERBATIM)
  list(APPEND _pm_generated ${_text}.gz)
endforeach()

# The PNG icons are rendered from the SVG at build time, so the two never drift apart.
find_program(PATCHMORPH_RSVG_CONVERT rsvg-convert)
set(_pm_pngs "")
if(PATCHMORPH_RSVG_CONVERT)
  foreach(_size ${PATCHMORPH_ICON_SIZES})
    set(_png ${_pm_data_out}/icons/hicolor/${_size}x${_size}/apps/${PATCHMORPH_APP_ID}.png)
    add_custom_command(
      OUTPUT ${_png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_pm_data_out}/icons/hicolor/${_size}x${_size}/apps
      COMMAND ${PATCHMORPH_RSVG_CONVERT} --width=${_size} --height=${_size} --format=png
              --output=${_png} ${_pm_svg}
      DEPENDS ${_pm_svg}
      COMMENT "Rendering the ${_size}x${_size} icon"
      VERBATIM)
    list(APPEND _pm_pngs ${_png})
  endforeach()
  list(APPEND _pm_generated ${_pm_pngs})
else()
  message(WARNING "rsvg-convert (Debian package librsvg2-bin) not found: the PNG icons are not "
                  "rendered and the install check fails. Run scripts/install-deps.sh.")
endif()
add_custom_target(patchmorph_data ALL DEPENDS ${_pm_generated})

# Programs. The window comes with its own target; without it only the command line is installed,
# and nothing that would point a menu entry at a missing program.
install(TARGETS patchmorph-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_pm_manpage}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_pm_copyright} ${_pm_changelog}.gz DESTINATION ${PATCHMORPH_DOC_DIR})
# Loaded by bash-completion on demand, by the command's name.
install(FILES ${CMAKE_SOURCE_DIR}/src/cli/completion/patchmorph-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME patchmorph-cli)
if(TARGET patchmorph)
  install(TARGETS patchmorph RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${_pm_window_manpage}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_pm_desktop} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_pm_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The file types the desktop entry offers to open. Debian's shared-mime-info rebuilds its cache
  # by trigger when a package puts a file here; a plain install runs update-mime-database itself.
  install(FILES ${_pm_mime} DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${PATCHMORPH_APP_ID}.xml)
  install(FILES ${_pm_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(_size ${PATCHMORPH_ICON_SIZES})
    install(FILES ${_pm_data_out}/icons/hicolor/${_size}x${_size}/apps/${PATCHMORPH_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
  endforeach()
endif()

# The Debian package. Library dependencies are found by dpkg-shlibdeps from the binaries; the
# platform plugins are loaded at run time, so no linker entry names them: the window needs them
# on a machine that installs without recommended packages. The project has no maintainer address
# and, unless PATCHMORPH_SOURCE_URL is given, no homepage: the fields name none rather than a
# made-up one.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "patchmorph")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Patchmorph developers")
set(CPACK_PACKAGE_CONTACT "The Patchmorph developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert, edit and translate POD HD presets, bundles and setlists")
if(PATCHMORPH_SOURCE_URL)
  set(CPACK_PACKAGE_HOMEPAGE_URL "${PATCHMORPH_SOURCE_URL}")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PATCHMORPH_SOURCE_URL}")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary in front as the synopsis line.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Patchmorph works in batch on the preset, bundle and setlist files of the POD HD\n"
    "guitar multi-effects units that lie in one directory. It converts the files of\n"
    "an HD 500, HD 500X, HD Desktop, HD Pro or HD ProX into files of another of these\n"
    "models, sets the amps, cabs, mics and inputs of every preset at once, and\n"
    "translates presets between the HD 300 / HD 400 and the larger models.\n"
    "The package holds the window (patchmorph) and the command line (patchmorph-cli).")
if(TARGET patchmorph)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
# The completion script installed above is loaded by bash-completion; without it nothing breaks.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
include(CPack)

if(PATCHMORPH_BUILD_TESTS)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/packaging ${CMAKE_BINARY_DIR}/tests/packaging)
endif()
