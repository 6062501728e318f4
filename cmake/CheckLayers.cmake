# cmake -DROOT=<absolute folder> -DLAYERS=<A;B;...> [-DPUBLIC=<Library>] -P CheckLayers.cmake
#
# Checks that the folders of ROOT are layers in the order LAYERS gives (from the ground up): a
# file includes headers of its own folder and of the folders listed before it, always by a path
# that names the folder ("Units/UnitConverter.h"), never of a folder listed after it. Every
# folder of ROOT must be listed. With PUBLIC, a library's public header ("<Library>/Name.h") is of
# the layer whose folder holds Name.cpp or Name.h. Prints each include that breaks the order and
# fails.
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
# The layer of each public header, by the folder of its source.
if(PUBLIC)
  foreach(position RANGE 0 ${layer_count})
    if(position EQUAL layer_count)
      break()
    endif()
    list(GET LAYERS ${position} layer)
    file(GLOB layer_sources RELATIVE ${ROOT}/${layer} ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.h)
    foreach(source ${layer_sources})
      string(REGEX REPLACE "\\.[a-z]+$" "" name "${source}")
      set(public_layer_${name} ${position})
    endforeach()
  endforeach()
endif()

foreach(position RANGE 0 ${layer_count})
  if(position EQUAL layer_count)
    break()
  endif()
  list(GET LAYERS ${position} layer)
  file(GLOB files RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
      if(PUBLIC AND included MATCHES "^${PUBLIC}/([A-Za-z]+)\\.h$")
        if(DEFINED public_layer_${CMAKE_MATCH_1} AND public_layer_${CMAKE_MATCH_1} GREATER position)
          string(APPEND problems "${file}: includes ${included}, of a layer above\n")
        endif()
      elseif(included MATCHES "^([A-Za-z]+)/")
        list(FIND LAYERS ${CMAKE_MATCH_1} target)
        if(target GREATER position)
          string(APPEND problems "${file}: includes ${included}, a layer above\n")
        endif()
      elseif(included IN_LIST headers)
        string(APPEND problems "${file}: includes ${included} without its folder\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "The folders of ${ROOT} are not layers in the order ${LAYERS}:\n${problems}")
endif()
