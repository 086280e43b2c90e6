# qel_ct_test(NAME [LIBRARY STATIC] [SOURCES ...] [LIBS ...] [CONTROLS ...])
#   A constant-time check program (cases over tests/support/ct/ct_check.h, with the main of
#   ct_main.cpp; SOURCES default to every .cpp of the calling folder) run under valgrind's
#   memcheck, which fails the test on any branch or memory address depending on bytes the
#   program marked secret. Each control case, the program's own secret_branch and those named
#   in CONTROLS, is a test of its own (NAME_control_<case>) that passes only when memcheck
#   reports it: the proof that the check sees what it is there to see. Host builds with
#   valgrind and its headers only: absent in the i386 target and where valgrind is missing.
#   Valgrind cannot run sanitized code, so in a sanitizer build the program, and an optimised
#   copy of each library archive of LIBS (NAME_static, rebuilt from NAME_objs), are compiled
#   without the sanitizers. LIBRARY STATIC makes one program per library build, named as
#   qel_test names them (NAME, NAME_sse2), each linking its build's archive.
find_program(QEL_VALGRIND valgrind)
find_path(QEL_VALGRIND_INCLUDE valgrind/memcheck.h)

# A copy of the archive `lib` (NAME_static) compiled without sanitizers: sets ${out}.
function(qel_ct_plain_library lib out)
  string(REGEX REPLACE "_static$" "" base ${lib})
  if(NOT TARGET ${base}_ct_plain)
    get_target_property(srcs ${base}_objs SOURCES)
    get_target_property(incs ${base}_objs INCLUDE_DIRECTORIES)
    get_target_property(opts ${base}_objs COMPILE_OPTIONS)
    get_target_property(defs ${base}_objs COMPILE_DEFINITIONS)
    add_library(${base}_ct_plain STATIC EXCLUDE_FROM_ALL ${srcs})
    set_target_properties(${base}_ct_plain PROPERTIES INCLUDE_DIRECTORIES "${incs}"
                          COMPILE_OPTIONS "${opts};-fno-sanitize=all" COMPILE_DEFINITIONS "${defs}")
    target_include_directories(${base}_ct_plain INTERFACE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/library)
    target_link_options(${base}_ct_plain INTERFACE -fopenmp -fno-sanitize=all)
    add_dependencies(${base}_ct_plain qel_generated)
  endif()
  set(${out} ${base}_ct_plain PARENT_SCOPE)
endfunction()

function(qel_ct_test name)
  if(CMAKE_CROSSCOMPILING OR NOT QEL_VALGRIND OR NOT QEL_VALGRIND_INCLUDE)
    return()
  endif()
  cmake_parse_arguments(T "" "LIBRARY" "SOURCES;LIBS;CONTROLS" ${ARGN})
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(T_LIBRARY)
    if(NOT T_LIBRARY STREQUAL "STATIC")
      message(FATAL_ERROR "qel_ct_test(${name}): LIBRARY is STATIC, not '${T_LIBRARY}'")
    endif()
    foreach(build ${QEL_LIBRARY_BUILDS})
      qel_build_names(${build} suffix level)
      set(test ${name}${suffix})
      qel_ct_test(${test} SOURCES ${T_SOURCES} LIBS ${T_LIBS} ${build}_static CONTROLS ${T_CONTROLS})
      target_compile_definitions(test_${test} PRIVATE QEL_TEST_BUILD_${level}=1)
    endforeach()
    return()
  endif()
  set(libs)
  foreach(lib ${T_LIBS})
    if(QEL_SANITIZE)
      qel_ct_plain_library(${lib} plain)
      list(APPEND libs ${plain})
    else()
      list(APPEND libs ${lib})
    endif()
  endforeach()
  add_executable(test_${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/ct/ct_main.cpp)
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/include
                             ${CMAKE_SOURCE_DIR}/library ${QEL_VALGRIND_INCLUDE})
  target_compile_options(test_${name} PRIVATE -g)
  if(QEL_SANITIZE)
    target_compile_options(test_${name} PRIVATE -fno-sanitize=all)
    target_link_options(test_${name} PRIVATE -fno-sanitize=all)
  endif()
  target_link_libraries(test_${name} PRIVATE ${libs})
  set(memcheck ${QEL_VALGRIND} --tool=memcheck --error-exitcode=1 --track-origins=yes
      --expensive-definedness-checks=yes -q)
  add_test(NAME ${name} COMMAND ${memcheck} $<TARGET_FILE:test_${name}>)
  foreach(control secret_branch ${T_CONTROLS})
    add_test(NAME ${name}_control_${control} COMMAND ${memcheck} $<TARGET_FILE:test_${name}> ${control})
    set_tests_properties(${name}_control_${control} PROPERTIES
      PASS_REGULAR_EXPRESSION "(Conditional jump or move depends|Use of uninitialised value)")
  endforeach()
endfunction()
