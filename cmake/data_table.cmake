# rr_data_table(<target> <name> <json file> [ARRAY <member>] [ROW <field>...]): turns a table kept
# as JSON data (site/data/, where the pages read it too) into C++ initialisers, written to
# "data/<name>.inc" for <target>'s sources to #include inside a braced list.
#
# The table is the JSON array at the top of the file, or in its member ARRAY. Each of its
# elements becomes one initialiser: a number or text as it is, an object as {field, ...} with the
# ROW fields in the order given (the order of the C++ struct they fill). A field "a.b" takes
# member b of member a; consecutive fields of the same object form one nested {...}. Texts are
# written byte for byte. Edit the JSON file, never the generated one.
set(RR_DATA_TABLE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/data_table_script.cmake)

function(rr_data_table target name json)
    cmake_parse_arguments(PARSE_ARGV 3 rr "" "ARRAY" "ROW")
    get_filename_component(source ${json} ABSOLUTE)
    file(RELATIVE_PATH source_name ${CMAKE_SOURCE_DIR} ${source})
    set(out ${CMAKE_BINARY_DIR}/generated/data/${name}.inc)
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DSOURCE_NAME=${source_name} -DOUT=${out}
                "-DARRAY=${rr_ARRAY}" "-DROW=${rr_ROW}" -P ${RR_DATA_TABLE_SCRIPT}
        DEPENDS ${source} ${RR_DATA_TABLE_SCRIPT}
        COMMENT "Generating data/${name}.inc from ${source_name}"
        VERBATIM)
    target_sources(${target} PRIVATE ${out})
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()
