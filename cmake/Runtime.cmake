# The program runs straight from the build folder: skin/ and Res/ are copied beside the
# executable, and skin/ is also packed as the archive DefaultSkin.dll (a zip).
file(GLOB_RECURSE ORVANE_SKIN_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/skin/*)
file(GLOB_RECURSE ORVANE_RES_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Res/*)
set(ORVANE_BIN ${CMAKE_BINARY_DIR}/bin)
add_custom_command(
    OUTPUT ${ORVANE_BIN}/DefaultSkin.dll ${ORVANE_BIN}/.runtime-stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVANE_BIN}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${ORVANE_BIN}/skin ${ORVANE_BIN}/Res
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/skin ${ORVANE_BIN}/skin
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/Res ${ORVANE_BIN}/Res
    COMMAND ${CMAKE_COMMAND} -E rm -f ${ORVANE_BIN}/DefaultSkin.dll
    COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_SOURCE_DIR}/skin
            ${CMAKE_COMMAND} -E tar cf ${ORVANE_BIN}/DefaultSkin.dll --format=zip .
    COMMAND ${CMAKE_COMMAND} -E touch ${ORVANE_BIN}/.runtime-stamp
    DEPENDS ${ORVANE_SKIN_FILES} ${ORVANE_RES_FILES}
    COMMENT "Copying skin/ and Res/ beside the executable and packing DefaultSkin.dll"
    VERBATIM)
add_custom_target(orvane_runtime ALL DEPENDS ${ORVANE_BIN}/DefaultSkin.dll)
