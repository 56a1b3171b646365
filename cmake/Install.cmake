# Installing the program the way a Linux desktop expects it, and packing the
# same files into a .deb. Included from the top-level CMakeLists.txt after
# every target exists, so that it can tell which ones there are.
include(GNUInstallDirs)

set(VELMARIS_APP_ID org.example.velmaris)
set(VELMARIS_ICON_SIZES 16 24 32 48 64 128 256)
set(VELMARIS_ICON_SVG ${PROJECT_SOURCE_DIR}/res/velmaris.svg)

install(TARGETS velmaris-log RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(TARGET velmaris)
  install(TARGETS velmaris RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES data/${VELMARIS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/${VELMARIS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
else()
  message(STATUS "No velmaris target: installing velmaris-log only")
endif()

# The icon: the drawing itself for any size, and bitmaps rendered from it at
# build time for the sizes that desktops ask for most.
if(EXISTS ${VELMARIS_ICON_SVG})
  set(_velmaris_icon_dir ${PROJECT_BINARY_DIR}/icons/hicolor)
  set(_velmaris_pngs)
  foreach(size IN LISTS VELMARIS_ICON_SIZES)
    set(png ${_velmaris_icon_dir}/${size}x${size}/apps/velmaris.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_velmaris_icon_dir}/${size}x${size}/apps
      # A sanitizer build would otherwise fail on the font library's leaks.
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:velmaris-svg2png>
              ${VELMARIS_ICON_SVG} ${png} ${size}
      DEPENDS velmaris-svg2png ${VELMARIS_ICON_SVG}
      COMMENT "Rendering the ${size}x${size} icon"
      VERBATIM)
    list(APPEND _velmaris_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(velmaris_icons ALL DEPENDS ${_velmaris_pngs})
  install(FILES ${VELMARIS_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
else()
  message(WARNING "res/velmaris.svg is missing: the icon is not installed")
endif()

# ---- Debian package ------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmaris)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Вельмарис")
set(CPACK_PACKAGE_CONTACT "Вельмарис <velmaris@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaching program: how a network of binary neurons learns")
# CPack puts the summary first and indents these lines below it.
set(CPACK_PACKAGE_DESCRIPTION "Вельмарис shows how a network of binary neurons learns a logic or
arithmetic task in a single pass over its input patterns, drawing the
network and logging every step. The interface is in Russian.

The package also contains velmaris-log, which prints the complete training
log of a task for handouts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_STRIP_FILES ON)
# Libraries the programs link to are found by dpkg-shlibdeps; what Qt loads
# as plugins at run time it cannot see: the SVG icon engine and image format
# come from libqt6svg6 (the X11 platform plugin ships in libqt6gui6 itself).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# Desktops look the icon up in the hicolor theme; on a Wayland session the
# native platform plugin is preferred over XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, qt6-wayland")
include(CPack)
