# zentia_sibling(NAME C_HEADERS... SOURCES... DEPENDS targets...)
# One sibling library of the suite: lib<NAME>.so in the build's lib folder, beside the module.
# Only the names in the folder's exports.map are visible; the static libraries it links stay
# inside. Every header compiles on its own as C++; the C_HEADERS, the library's C contract,
# also compile on their own as C.
function(zentia_sibling name)
  cmake_parse_arguments(ARG "" "" "C_HEADERS;SOURCES;DEPENDS" ${ARGN})
  add_library(${name} SHARED ${ARG_C_HEADERS} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  set(map ${CMAKE_CURRENT_SOURCE_DIR}/exports.map)
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${map}
    -Wl,--exclude-libs,ALL
    -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${map})
  zentia_header_check(${name})
  if(TARGET ${name}_headers)
    target_link_libraries(${name}_headers PRIVATE ${ARG_DEPENDS})
  endif()

  # The C contract, each header alone in a C translation unit of its own.
  if(ARG_C_HEADERS)
    add_library(${name}_c_headers OBJECT)
    foreach(header IN LISTS ARG_C_HEADERS)
      set(unit ${CMAKE_CURRENT_BINARY_DIR}/c_header_check/${header}.c)
      file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${CMAKE_CURRENT_SOURCE_DIR}/${header}\"\n")
      target_sources(${name}_c_headers PRIVATE ${unit})
    endforeach()
    target_include_directories(${name}_c_headers PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${name}_c_headers PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON
                                                       C_EXTENSIONS OFF)
    target_compile_options(${name}_c_headers PRIVATE -Werror)
  endif()
endfunction()
