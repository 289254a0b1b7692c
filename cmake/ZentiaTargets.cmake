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

# zentia_shared_object(NAME [C_HEADERS...] SOURCES... DEPENDS targets...)
# A shared object the suite loads by file name (the module, a sibling library):
# lib<NAME>.so in the build's lib folder. Only the names in the folder's exports.map are
# visible; the static libraries it links stay inside. Once loaded it stays loaded
# (nodelete): Qt keeps pointers into a library whose widgets, types and handlers it has
# seen, so unmapping it while the application runs would leave Qt calling into nothing.
# Every header compiles on its own as C++; the C_HEADERS, the library's C contract, also
# compile on their own as C.
function(zentia_shared_object name)
  cmake_parse_arguments(ARG "" "" "C_HEADERS;SOURCES;DEPENDS" ${ARGN})
  add_library(${name} SHARED ${ARG_C_HEADERS} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  set(map ${CMAKE_CURRENT_SOURCE_DIR}/exports.map)
  target_link_options(${name} PRIVATE
    -Wl,-z,nodelete
    -Wl,--version-script=${map}
    -Wl,--exclude-libs,ALL)
  # Every name it needs is resolved when it is linked. Not under clang's sanitizers: their
  # runtime is linked into the program only, so a library's calls into it stay open.
  if(NOT (ZENTIA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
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
