# rr_embed_file(<target> <file> <name>): compiles the bytes of <file> (relative to the calling
# folder) into <target> as `rr::embedded::<name>`, a std::string_view declared in
# "embedded/<name>.h". The bytes are regenerated whenever the file changes, so a page or a table
# kept as a file of its own reaches the program exactly as it is written.
set(RR_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file_script.cmake)

function(rr_embed_file target file name)
    get_filename_component(source ${file} ABSOLUTE)
    set(out_dir ${CMAKE_BINARY_DIR}/generated/embedded)
    add_custom_command(
        OUTPUT ${out_dir}/${name}.cpp ${out_dir}/${name}.h
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUT_DIR=${out_dir} -DNAME=${name}
                -P ${RR_EMBED_SCRIPT}
        DEPENDS ${source} ${RR_EMBED_SCRIPT}
        COMMENT "Embedding ${file}"
        VERBATIM)
    target_sources(${target} PRIVATE ${out_dir}/${name}.cpp ${out_dir}/${name}.h)
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()
