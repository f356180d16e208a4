# Install layout and the Debian package.
#
# The launcher finds hexlore-help, hxlr32.bch and its form print module beside
# its own executable, and hexlore-help its viewer and print modules beside
# itself, so all of them go into one private folder; the command on PATH is a
# relative symlink to the launcher (applicationDirPath() resolves the link, so
# the companions are still found).
# Desktop entry, AppStream metadata and icons go where desktops and software
# centres look for them.

# Two Debian packages from one install: the reader's (component "reader",
# package hexlore) and the editors' kit (component "publish", package
# hexlore-publish). Everything not marked otherwise belongs to the reader's.

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME reader)

set(HEXLORE_APP_ID "com.brindlecote.Hexlore")
# Debian keeps a program's private executables in /usr/lib/<package>; no
# architecture triplet, as nothing in here is a library.
set(HEXLORE_INSTALL_PRIVATEDIR "lib/hexlore" CACHE STRING
    "Folder, relative to the prefix, for the launcher, its viewer and the newsletter")

set(_hexlore_pkg_dir "${CMAKE_CURRENT_LIST_DIR}")
set(_hexlore_images "${PROJECT_SOURCE_DIR}/resources/images")

# These link only system libraries; the $ORIGIN run path Qt's project setup
# adds would point into /usr/lib/lib and make lintian complain.
set_target_properties(hexlore hexlore-form-print hexlore-issue-identity hexlore-help
                      hexlore-help-viewer hexlore-help-print PROPERTIES INSTALL_RPATH "")
install(TARGETS hexlore hexlore-form-print hexlore-issue-identity hexlore-help hexlore-help-viewer
                hexlore-help-print
        RUNTIME DESTINATION "${HEXLORE_INSTALL_PRIVATEDIR}"
        LIBRARY DESTINATION "${HEXLORE_INSTALL_PRIVATEDIR}")
install(FILES "${HEXLORE_BIN_DIR}/hxlr32.bch"
        DESTINATION "${HEXLORE_INSTALL_PRIVATEDIR}")
# The companion mail program (zozediza-32.exe) and its message module, also
# private: the launcher starts it by path, nobody by name.
set_target_properties(hexlore-mailer hexlore-mail-messages PROPERTIES INSTALL_RPATH "")
install(TARGETS hexlore-mailer hexlore-mail-messages
        RUNTIME DESTINATION "${HEXLORE_INSTALL_PRIVATEDIR}"
        LIBRARY DESTINATION "${HEXLORE_INSTALL_PRIVATEDIR}")
# The issue download program (issuegrab.exe) and the module it loads after
# its first paint, private too: the launcher starts it by path.
if(TARGET hexlore-issuegrab)
  set_target_properties(hexlore-issuegrab hexlore-issuegrab-net PROPERTIES INSTALL_RPATH "")
  install(TARGETS hexlore-issuegrab hexlore-issuegrab-net
          RUNTIME DESTINATION "${HEXLORE_INSTALL_PRIVATEDIR}"
          LIBRARY DESTINATION "${HEXLORE_INSTALL_PRIVATEDIR}")
endif()

# The symlink is made once in the build tree and installed as a file:
# file(INSTALL) copies links as links, and this way it is listed in
# install_manifest.txt and packed by CPack like everything else.
cmake_path(ABSOLUTE_PATH HEXLORE_INSTALL_PRIVATEDIR BASE_DIRECTORY "/prefix"
           OUTPUT_VARIABLE _hexlore_private_abs)
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY "/prefix"
           OUTPUT_VARIABLE _hexlore_bin_abs)
file(RELATIVE_PATH _hexlore_link_target "${_hexlore_bin_abs}" "${_hexlore_private_abs}/hexlore")
set(_hexlore_link "${CMAKE_CURRENT_BINARY_DIR}/packaging/hexlore")
file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/packaging")
file(REMOVE "${_hexlore_link}")
file(CREATE_LINK "${_hexlore_link_target}" "${_hexlore_link}" SYMBOLIC)
install(FILES "${_hexlore_link}" DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(FILES "${_hexlore_pkg_dir}/${HEXLORE_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
# The viewer's own entry, hidden from menus: desktops and compositors match
# its windows to it (app id on Wayland, window class on X11) for its name
# and the Hexlore icon. Written at install time, when the prefix it names
# the viewer under is known.
install(CODE "
  file(READ \"${_hexlore_pkg_dir}/${HEXLORE_APP_ID}.Help.desktop.in\" entry)
  string(REPLACE \"@HEXLORE_HELP_EXEC@\"
         \"\${CMAKE_INSTALL_PREFIX}/${HEXLORE_INSTALL_PRIVATEDIR}/hexlore-help\" entry \"\${entry}\")
  set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  file(MAKE_DIRECTORY \"\${target}\")
  file(WRITE \"\${target}/${HEXLORE_APP_ID}.Help.desktop\" \"\${entry}\")
  message(STATUS \"Installing: \${target}/${HEXLORE_APP_ID}.Help.desktop\")
")
install(FILES "${_hexlore_pkg_dir}/${HEXLORE_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# Icons are named after the application id, as the desktop entry's Icon key.
install(FILES "${_hexlore_images}/hexlore.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps"
        RENAME "${HEXLORE_APP_ID}.png")
install(FILES "${_hexlore_images}/hexlore@2x.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps"
        RENAME "${HEXLORE_APP_ID}.png")
install(FILES "${_hexlore_images}/hexlore.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${HEXLORE_APP_ID}.svg")

# Manual page, licence (the machine-readable form Debian reads) and change
# log. The man page and the change log are installed compressed, as Debian
# wants them; gzip -n leaves out name and time, so the package is the same
# on every build.
set(_hexlore_gz_dir "${CMAKE_CURRENT_BINARY_DIR}/packaging")
set(_hexlore_gz_files "")
foreach(_hexlore_doc hexlore.1 changelog)
  set(_hexlore_gz "${_hexlore_gz_dir}/${_hexlore_doc}.gz")
  add_custom_command(
    OUTPUT "${_hexlore_gz}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_hexlore_pkg_dir}/${_hexlore_doc}" "${_hexlore_gz_dir}/${_hexlore_doc}"
    COMMAND gzip -9nf "${_hexlore_gz_dir}/${_hexlore_doc}"
    DEPENDS "${_hexlore_pkg_dir}/${_hexlore_doc}"
    COMMENT "Compressing ${_hexlore_doc}"
    VERBATIM)
  list(APPEND _hexlore_gz_files "${_hexlore_gz}")
endforeach()
add_custom_target(hexlore-docs ALL DEPENDS ${_hexlore_gz_files})
install(FILES "${_hexlore_gz_dir}/hexlore.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${_hexlore_pkg_dir}/copyright" "${_hexlore_gz_dir}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# --- The publisher's kit ----------------------------------------------------
# A command for the editors, so on PATH; its own man page and documents.
if(TARGET hexlore-publish)
  set_target_properties(hexlore-publish PROPERTIES INSTALL_RPATH "")
  install(TARGETS hexlore-publish RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT publish)
  set(_hexlore_publish_man "${_hexlore_gz_dir}/hexlore-publish.1.gz")
  add_custom_command(
    OUTPUT "${_hexlore_publish_man}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_hexlore_pkg_dir}/hexlore-publish.1" "${_hexlore_gz_dir}/hexlore-publish.1"
    COMMAND gzip -9nf "${_hexlore_gz_dir}/hexlore-publish.1"
    DEPENDS "${_hexlore_pkg_dir}/hexlore-publish.1"
    COMMENT "Compressing hexlore-publish.1"
    VERBATIM)
  add_custom_target(hexlore-publish-docs ALL DEPENDS "${_hexlore_publish_man}")
  install(FILES "${_hexlore_publish_man}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
          COMPONENT publish)
  install(FILES "${_hexlore_pkg_dir}/copyright" "${_hexlore_gz_dir}/changelog.gz"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/hexlore-publish" COMPONENT publish)
endif()

# --- Debian package -------------------------------------------------------

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "hexlore")
set(CPACK_PACKAGE_VENDOR "Brindlecote")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# Each package's description below starts with its own synopsis line. Left
# defined but empty, as CPackDeb would otherwise put this one in front of both.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_CONTACT "Brindlecote <hexlore@brindlecote.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.brindlecote.example/hexlore")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
# RelWithDebInfo binaries carry their debug information; users don't need it.
set(CPACK_STRIP_FILES ON)

# One package per install component.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL reader)
if(TARGET hexlore-publish)
  list(APPEND CPACK_COMPONENTS_ALL publish)
endif()
set(CPACK_DEBIAN_PACKAGE_SOURCE "hexlore")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")

set(CPACK_DEBIAN_READER_PACKAGE_NAME "hexlore")
set(CPACK_DEBIAN_READER_PACKAGE_SECTION "misc")
# The first line is the synopsis; the rest the extended description.
set(CPACK_DEBIAN_READER_DESCRIPTION
    "launcher for the Hexlore programmers' newsletter
Hexlore is a newsletter for programmers, published by Brindlecote as a help
document. This package holds its launcher, the help viewer hexlore-help, the
issue download program and a sample issue. The launcher opens the newsletter
at the newest message or issue, opens the subscription and book order forms,
and keeps the reader's contact details in a User Information form that can
be printed or copied as a text block.")

set(CPACK_DEBIAN_PUBLISH_PACKAGE_NAME "hexlore-publish")
set(CPACK_DEBIAN_PUBLISH_PACKAGE_SECTION "text")
set(CPACK_DEBIAN_PUBLISH_DESCRIPTION
    "publisher's kit for the Hexlore programmers' newsletter
hexlore-publish is the tool of the Hexlore newsletter's editors: it makes
the publisher's signing key, builds an issue from its help project with the
checks the newsletter needs, and releases it into a static web site with an
RSS feed signed in minisign's format, from which readers' download program
fetches new issues.")
# CPack's own dependency scan would also add postinst and postrm scripts that
# run ldconfig, for the private viewer module; DebianBinaries.cmake runs
# dpkg-shlibdeps instead (and strips what Debian's tools strip).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS "${_hexlore_pkg_dir}/DebianBinaries.cmake")
set(CPACK_HEXLORE_OBJCOPY "${CMAKE_OBJCOPY}")
# Loaded as plugins, so dpkg-shlibdeps cannot see them: the help engine opens
# the newsletter through Qt's SQLite driver. The X11 platform plugin ships in
# libqt6gui6 on Debian 12, which shlibdeps already finds.
set(CPACK_DEBIAN_READER_PACKAGE_DEPENDS "libqt6sql6-sqlite")
# The mail program hands its messages to the reader's mail program through xdg-email.
string(APPEND CPACK_DEBIAN_READER_PACKAGE_DEPENDS ", xdg-utils")
# Native windows under a Wayland compositor; without it Qt falls back to XWayland.
set(CPACK_DEBIAN_READER_PACKAGE_RECOMMENDS "qt6-wayland")
# The kit compiles issues with qhelpgenerator, which it starts by path; minisign
# checks a signed feed by hand.
set(CPACK_DEBIAN_PUBLISH_PACKAGE_DEPENDS "qt6-documentation-tools")
set(CPACK_DEBIAN_PUBLISH_PACKAGE_SUGGESTS "minisign")

include(CPack)
