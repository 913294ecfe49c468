# Installs the build into PREFIX and checks what a Linux desktop expects to find there;
# then runs the installed game from another folder, with no GLOAM_ASSETS, to see that it
# finds its own assets. Run by CTest: cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
foreach(f bin/gloam share/gloam/scenes/Floor1.yaml share/gloam/scenes/Start.yaml
          share/gloam/templates/Player.yaml share/applications/gloam.desktop
          share/icons/hicolor/scalable/apps/gloam.svg)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(READ "${PREFIX}/share/applications/gloam.desktop" entry)
foreach(line "Type=Application" "Exec=gloam" "Icon=gloam")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()
file(READ "${PREFIX}/share/icons/hicolor/scalable/apps/gloam.svg" icon)
string(FIND "${icon}" "<svg" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the icon is no SVG")
endif()
# The installed game, started away from the source tree with no GLOAM_ASSETS, validates
# its scenes and plays a scene that only the installed assets hold.
file(MAKE_DIRECTORY "${PREFIX}/elsewhere")
file(WRITE "${PREFIX}/share/gloam/scenes/InstallProbe.yaml" "objects:\n  - name: Probe\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=GLOAM_ASSETS "${PREFIX}/bin/gloam" --validate
                WORKING_DIRECTORY "${PREFIX}/elsewhere" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "validate: [0-9]+ files, 0 refused")
  message(FATAL_ERROR "the installed game does not validate its scenes (${rc}):\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=GLOAM_ASSETS "${PREFIX}/bin/gloam" --headless
                        --scene InstallProbe --seconds 0.1 --data-dir "${PREFIX}/data"
                WORKING_DIRECTORY "${PREFIX}/elsewhere" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game does not find its installed assets (${rc}):\n${out}${err}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
