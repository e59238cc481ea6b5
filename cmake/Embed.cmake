# morvane_embed(<target> <name> <file>)
# Links the bytes of <file> into <target> and defines the accessor
# `std::string_view embedded::<name>()` (declare it in a header of the target).
# The bytes are followed by one NUL that is not counted in the size.
function(morvane_embed target name file)
  get_filename_component(abs "${file}" ABSOLUTE)
  if(NOT EXISTS "${abs}")
    message(FATAL_ERROR "morvane_embed: no such file ${abs}")
  endif()
  set(EMBED_NAME "${name}")
  set(EMBED_SYMBOL "morvane_embedded_${name}")
  set(EMBED_FILE "${abs}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${name}.cpp")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/embed.cpp.in" "${out}" @ONLY)
  set_source_files_properties("${out}" PROPERTIES OBJECT_DEPENDS "${abs}")
  target_sources(${target} PRIVATE "${out}")
endfunction()
