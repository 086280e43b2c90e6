# Checks that each family of the library includes only itself and the families below it:
#   frame                    the bottom: includes no other family
#   bignum, hash, cipher     frame
#   modular                  frame, bignum, hash
#   rsa, dl, field           frame, bignum, hash, modular (beside each other: none includes another)
#   ecc                      frame, bignum, hash, modular, field
# A file of a family's data/ subfolder (the generated tables of ecc/data/) obeys that family's
# rule. A kernel variant variants/<level>/<name>.cpp stands in for <family>/<name>.<other level>.cpp
# (or <family>/data/<name>.<other level>.cpp) and obeys that family's rule.
#   cmake -DLIBRARY_DIR=<library folder> -P check_library_layers.cmake
# Every #include of every file below LIBRARY_DIR/<family> is read; a path that names a family
# the file may not include (as "rsa/x.h" or "../rsa/x.h") is reported, and the script fails.
cmake_policy(VERSION 3.20)
if(NOT IS_DIRECTORY "${LIBRARY_DIR}")
  message(FATAL_ERROR "LIBRARY_DIR '${LIBRARY_DIR}' is not a folder")
endif()
set(families frame bignum hash cipher modular rsa dl field ecc)
set(below_frame "")
set(below_bignum frame)
set(below_hash frame)
set(below_cipher frame)
set(below_modular frame bignum hash)
set(below_rsa frame bignum hash modular)
set(below_dl frame bignum hash modular)
set(below_field frame bignum hash modular)
set(below_ecc frame bignum hash modular field)

# The family whose rule a file obeys: its folder's, or for a variant its twin's.
function(family_of file out)
  file(RELATIVE_PATH rel "${LIBRARY_DIR}" "${file}")
  string(REGEX MATCH "^[^/]+" top "${rel}")
  if(top STREQUAL "variants")
    get_filename_component(name "${file}" NAME_WE)
    file(GLOB twins "${LIBRARY_DIR}/*/${name}.*.cpp" "${LIBRARY_DIR}/*/data/${name}.*.cpp")
    set(top "")
    foreach(t ${twins})
      file(RELATIVE_PATH trel "${LIBRARY_DIR}" "${t}")
      string(REGEX MATCH "^[^/]+" tf "${trel}")
      if(NOT tf STREQUAL "variants")
        set(top ${tf})
      endif()
    endforeach()
  endif()
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

set(found 0)
set(faults "")
file(GLOB_RECURSE files "${LIBRARY_DIR}/*.h" "${LIBRARY_DIR}/*.cpp" "${LIBRARY_DIR}/*.inc")
foreach(f ${files})
  family_of("${f}" family)
  file(RELATIVE_PATH name "${LIBRARY_DIR}" "${f}")
  if(NOT family IN_LIST families)
    string(APPEND faults "  ${name}: not in a family folder (${families})\n")
    continue()
  endif()
  file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    math(EXPR found "${found} + 1")
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*).*" "\\1" path "${line}")
    foreach(other ${families})
      if(NOT other STREQUAL family AND NOT other IN_LIST below_${family} AND path MATCHES "(^|/)${other}/")
        string(APPEND faults "  ${name}: #include \"${path}\" (${family} must not include ${other})\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "library families included out of order:\n${faults}")
endif()
message(STATUS "library families: ${found} includes, none out of order")
