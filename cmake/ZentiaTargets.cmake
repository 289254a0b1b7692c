# Helpers shared by every folder's CMakeLists.

# zentia_library(NAME SOURCES... DEPENDS targets...)
# One static library per folder. Its link list is the folder's dependency rule: a folder
# can only include what it links. Includes are written from the repository root
# ("platform/rtl/DateTime.h"); tests/layering checks that no folder includes a higher one.
function(zentia_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  zentia_header_check(${name})
endfunction()

# Every public header compiles on its own: one generated translation unit per header,
# built into an object library that links what the folder links.
function(zentia_header_check target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(units)
  foreach(src IN LISTS sources)
    if(src MATCHES "\\.h$")
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE header)
      cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE rel)
      string(MAKE_C_IDENTIFIER "${rel}" id)
      set(unit ${CMAKE_CURRENT_BINARY_DIR}/header_check/${id}.cpp)
      file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${rel}\"\n")
      list(APPEND units ${unit})
    endif()
  endforeach()
  if(units)
    add_library(${target}_headers OBJECT ${units})
    target_link_libraries(${target}_headers PRIVATE ${target})
    # Only whether each header compiles counts: no code worth optimising or debugging.
    target_compile_options(${target}_headers PRIVATE -O0 -g0)
  endif()
endfunction()
