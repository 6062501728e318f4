# cmake -DROOT=<absolute folder> -DLAYERS=<A;B;...> [-DPUBLIC=<Library> -DPUBLIC_DIRS=<folder;...>]
#       -P CheckLayers.cmake
#
# Checks that the folders of ROOT are layers in the order LAYERS gives (from the ground up): a
# file includes headers of its own folder and of the folders listed before it, always by a path
# that names the folder ("Units/UnitConverter.h"), never of a folder listed after it. Every
# folder of ROOT must be listed. Includes are read whether written with quotes or angle brackets.
# With PUBLIC, a library's public header ("<Library>/Name.h") is of the layer whose folder holds
# Name.cpp or Name.h; each of PUBLIC_DIRS holds such headers, and a public header of a layer is
# held to that layer's includes too. Prints each include that breaks the order and fails.
cmake_minimum_required(VERSION 3.25)

file(GLOB entries LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
set(problems "")
foreach(entry ${entries})
  if(IS_DIRECTORY ${ROOT}/${entry} AND NOT entry IN_LIST LAYERS)
    string(APPEND problems "${entry}/: a folder that is no layer\n")
  endif()
endforeach()

# Every header of a layer, by its bare name, to catch includes that do not name their folder.
set(headers "")
foreach(layer ${LAYERS})
  file(GLOB layer_headers RELATIVE ${ROOT}/${layer} ${ROOT}/${layer}/*.h)
  list(APPEND headers ${layer_headers})
endforeach()

list(LENGTH LAYERS layer_count)
math(EXPR last_layer "${layer_count} - 1")
# The layer of each public header, by the folder of its source.
if(PUBLIC)
  foreach(position RANGE 0 ${last_layer})
    list(GET LAYERS ${position} layer)
    file(GLOB layer_sources RELATIVE ${ROOT}/${layer} ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.h)
    foreach(source ${layer_sources})
      string(REGEX REPLACE "\\.[a-z]+$" "" name "${source}")
      set(public_layer_${name} ${position})
    endforeach()
  endforeach()
endif()

set(include_pattern "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*)[\">]")

# Appends to problems each include of file (shown as shown) that reaches above position.
function(check_includes path shown position)
  file(STRINGS ${path} includes REGEX "${include_pattern}")
  foreach(line ${includes})
    string(REGEX REPLACE "${include_pattern}.*$" "\\1" included "${line}")
    if(PUBLIC AND included MATCHES "^${PUBLIC}/([A-Za-z]+)\\.h$")
      if(DEFINED public_layer_${CMAKE_MATCH_1} AND public_layer_${CMAKE_MATCH_1} GREATER position)
        string(APPEND problems "${shown}: includes ${included}, of a layer above\n")
      endif()
    elseif(included MATCHES "^([A-Za-z]+)/")
      list(FIND LAYERS ${CMAKE_MATCH_1} target)
      if(target GREATER position)
        string(APPEND problems "${shown}: includes ${included}, a layer above\n")
      endif()
    elseif(included IN_LIST headers)
      string(APPEND problems "${shown}: includes ${included} without its folder\n")
    endif()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

foreach(position RANGE 0 ${last_layer})
  list(GET LAYERS ${position} layer)
  file(GLOB files RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(file ${files})
    check_includes(${ROOT}/${file} ${file} ${position})
  endforeach()
endforeach()

# A public header stands in its layer as its source does; one without a source in a layer (a
# delegate interface, say) is checked by the files that include it.
foreach(folder ${PUBLIC_DIRS})
  file(GLOB public_headers ${folder}/*.h)
  foreach(path ${public_headers})
    get_filename_component(name ${path} NAME_WE)
    if(DEFINED public_layer_${name})
      check_includes(${path} "${PUBLIC}/${name}.h" ${public_layer_${name}})
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "The folders of ${ROOT} are not layers in the order ${LAYERS}:\n${problems}")
endif()
