# Installs Moxvale into a fresh DESTDIR, under the configured prefix and under another one, and
# checks that each installed dataret-host sites the control from a form holding it, with nothing
# of the build tree or of the environment to help it find the plugin, and no display. Then, with
# the plugin taken away, that the same check fails: it is not passed by accident.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DFORM=... -DPREFIX=... -DBINDIR=... -DPLUGIN_DIR=...
#         -P install_check.cmake

set(dest ${WORK_DIR}/root)
# Nor a display: the check runs where there is none.
set(clean_env ${CMAKE_COMMAND} -E env --unset=QT_PLUGIN_PATH --unset=MOXVALE_PLUGIN_PATH
    --unset=LD_LIBRARY_PATH --unset=QT_QPA_PLATFORM --unset=DISPLAY --unset=WAYLAND_DISPLAY)

foreach(prefix IN ITEMS "${PREFIX}" /opt/moxvale-check)
    file(REMOVE_RECURSE ${dest})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${dest}
            ${CMAKE_COMMAND} --install ${BUILD_DIR} --component moxvale --prefix ${prefix}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(rc)
        message(FATAL_ERROR "Installing under ${prefix} failed:\n${out}")
    endif()
    file(GLOB plugin ${dest}${prefix}/${PLUGIN_DIR}/*moxvaleplugin*)
    if(NOT plugin)
        message(FATAL_ERROR "No plugin in ${prefix}/${PLUGIN_DIR}:\n${out}")
    endif()

    set(host ${dest}${prefix}/${BINDIR}/dataret-host)
    execute_process(COMMAND ${clean_env} ${host} --check ${FORM}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "The host installed under ${prefix} refused the form (${rc}):\n${out}")
    endif()
    message(STATUS "Installed under ${prefix}: the host sites the control")
endforeach()

file(REMOVE ${plugin})
execute_process(COMMAND ${clean_env} ${host} --check ${FORM}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0 OR NOT out MATCHES "no DataRet control")
    message(FATAL_ERROR "Without its plugin the host still answered ${rc}:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
