# The installed layout and the Debian package.
#
#   bin/vorn, bin/vorn-script       the game finds its data at ../share/vorn
#   share/vorn/                     all of data/, generated files included
#   share/applications/, share/metainfo/, share/icons/hicolor/<size>/apps/
#   share/man/man6/vorn.6.gz
#   share/doc/vorn/                 copyright and changelog, as Debian asks
#
# The game writes only to the player's folders, never under the prefix, so
# the same layout serves a system package and a private prefix.
include(GNUInstallDirs)

set(VORN_APP_ID org.vorn.Vorn)
set(VORN_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(VORN_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS vorn vorn-script RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Debian keeps games in games/; a link there keeps one program, and the
# game resolves it to bin/ before it looks for ../share/vorn.
file(MAKE_DIRECTORY ${VORN_PACKAGING_OUT})   # a fresh build folder has none yet
file(CREATE_LINK ../${CMAKE_INSTALL_BINDIR}/vorn ${VORN_PACKAGING_OUT}/vorn SYMBOLIC)
install(FILES ${VORN_PACKAGING_OUT}/vorn DESTINATION games)
# The stamps only tell the build what is current; the desktop icon lives in
# the icon theme, not beside the data.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vorn
        PATTERN ".*-stamp" EXCLUDE
        PATTERN "appicon" EXCLUDE)

install(FILES ${VORN_PACKAGING}/${VORN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${VORN_PACKAGING}/${VORN_APP_ID}.metainfo.xml ${VORN_PACKAGING_OUT}/${VORN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${VORN_PACKAGING_OUT}/${VORN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(_icons ${PROJECT_SOURCE_DIR}/data/generated/appicon)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${_icons}/vorn_${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VORN_APP_ID}.png OPTIONAL)
endforeach()
install(FILES ${_icons}/vorn.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VORN_APP_ID}.svg OPTIONAL)

# The man page and the changelog go compressed (gzip -n: no name or time
# inside, so two builds give the same package).
find_program(VORN_GZIP gzip REQUIRED)
set(_compressed)
foreach(page vorn.6 vorn-script.1 changelog)
  set(_from ${page})
  if(page STREQUAL "changelog")
    set(_from changelog.in)
  endif()
  configure_file(${VORN_PACKAGING}/${_from} ${VORN_PACKAGING_OUT}/${page} @ONLY)
  add_custom_command(
    OUTPUT ${VORN_PACKAGING_OUT}/${page}.gz
    COMMAND ${VORN_GZIP} -9nkf ${VORN_PACKAGING_OUT}/${page}
    DEPENDS ${VORN_PACKAGING_OUT}/${page}
    VERBATIM)
  list(APPEND _compressed ${VORN_PACKAGING_OUT}/${page}.gz)
endforeach()
add_custom_target(vorn_packaging ALL DEPENDS ${_compressed})
install(FILES ${VORN_PACKAGING_OUT}/vorn.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${VORN_PACKAGING_OUT}/vorn-script.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VORN_PACKAGING_OUT}/changelog.gz ${VORN_PACKAGING}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vorn)

# ---- the Debian package (make package) ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Vorn developers <vorn@vorn.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "virtual pet: adopt a kitten and look after it in a 3D house")
# CPack puts the summary first and indents this below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Choose one of three kittens in the kennel, name it and bring it home. The
cat lives in a house of several rooms with a yard and is looked after with
the mouse: stroked, fed, groomed, bathed and given toys to chase.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# OpenGL is opened through libepoxy at run time, which shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
