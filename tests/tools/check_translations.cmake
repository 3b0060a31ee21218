# Fails when a translation is not up to date with the texts of the code: lupdate, run over the
# sources into a copy of each translation, must change nothing, and no text may be unfinished.
foreach(ts_file IN LISTS TS_FILES)
    get_filename_component(name "${ts_file}" NAME)
    set(copy "${WORK_DIR}/${name}")
    configure_file("${ts_file}" "${copy}" COPYONLY)
    execute_process(COMMAND "${LUPDATE}" -silent -locations none -no-obsolete "@${SOURCES_LIST}" -ts "${copy}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "lupdate failed on ${name}")
    endif()
    file(READ "${ts_file}" committed)
    file(READ "${copy}" updated)
    if(NOT committed STREQUAL updated)
        message(FATAL_ERROR "${name} is not up to date with the code's texts: build the target "
            "update_translations and translate what it adds")
    endif()
    string(FIND "${committed}" "type=\"unfinished\"" unfinished)
    if(NOT unfinished EQUAL -1)
        message(FATAL_ERROR "${name} has texts not yet translated")
    endif()
endforeach()
