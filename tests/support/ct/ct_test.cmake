# qel_ct_test(NAME [LIBRARY STATIC] [SOURCES ...] [LIBS ...] [CONTROLS ...])
#   A constant-time check program (cases over tests/support/ct/ct_check.h, with the main of
#   ct_main.cpp; SOURCES default to every .cpp of the calling folder) run under valgrind's
#   memcheck, which fails the test on any branch or memory address depending on bytes the
#   program marked secret. The library makes a few verdicts on secrets public by design, each
#   named at its value by the out-of-line helper cpCtDeclassify32 (library/frame/declassify.cpp,
#   which lists its reviewed callers): the programs link that one file built with
#   QEL_CT_VALIDATION (BUILD_ct, library/CMakeLists.txt), which marks those values defined for
#   memcheck, ahead of the library's archive, whose every other object they run as it ships;
#   nothing else is exempt. A program without LIBRARY names BUILD_ct in LIBS when it calls the
#   helper (tests/constant_time). Each control case, the program's own
#   secret_branch and those named in CONTROLS, is a test of its own (NAME_control_<case>) that
#   passes only when memcheck reports it: the proof that the check sees what it is there to see.
#   The checks live in the host Release build (build/host), with valgrind and its headers, and
#   link that build's library objects: valgrind cannot run sanitized code, and the i386 target
#   has no valgrind. Each carries the label `release`, and the custom target
#   qel_release_tests builds them all: `make test` builds that target in build/host and runs
#   `ctest -L release` there.
#   LIBRARY STATIC links the first library build's archive, as qel_test does;
#   qel_ct_test_each_build(NAME LIBRARY STATIC ...) makes one program per library build, named
#   as qel_test_each_build names them (NAME, NAME_sse2), each linking its build's archive.
find_program(QEL_VALGRIND valgrind)

if(NOT CMAKE_CROSSCOMPILING AND NOT QEL_SANITIZE AND NOT TARGET qel_release_tests)
  add_custom_target(qel_release_tests)
endif()

# qel_release_test(TEST [PROGRAM...]): TEST is one of the tests `make test` runs in the host
# Release build; the programs it runs are built by qel_release_tests.
function(qel_release_test test)
  set_property(TEST ${test} APPEND PROPERTY LABELS release)
  if(ARGN)
    add_dependencies(qel_release_tests ${ARGN})
  endif()
endfunction()

function(qel_ct_test name)
  if(CMAKE_CROSSCOMPILING OR QEL_SANITIZE OR NOT QEL_OPTIMISED OR NOT QEL_VALGRIND OR NOT QEL_VALGRIND_INCLUDE)
    return()
  endif()
  cmake_parse_arguments(T "EACH_BUILD" "LIBRARY" "SOURCES;LIBS;CONTROLS" ${ARGN})
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(T_LIBRARY)
    if(NOT T_LIBRARY STREQUAL "STATIC")
      message(FATAL_ERROR "qel_ct_test(${name}): LIBRARY is STATIC, not '${T_LIBRARY}'")
    endif()
    if(T_EACH_BUILD)
      set(builds ${QEL_LIBRARY_BUILDS})
    else()
      list(GET QEL_LIBRARY_BUILDS 0 builds)
    endif()
    foreach(build ${builds})
      qel_build_names(${build} suffix level)
      set(test ${name}${suffix})
      qel_ct_test(${test} SOURCES ${T_SOURCES} LIBS ${T_LIBS} ${build}_ct ${build}_static CONTROLS ${T_CONTROLS})
      target_compile_definitions(test_${test} PRIVATE QEL_TEST_BUILD_${level}=1)
    endforeach()
    return()
  endif()
  add_executable(test_${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/ct/ct_main.cpp)
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/include
                             ${CMAKE_SOURCE_DIR}/library ${QEL_VALGRIND_INCLUDE})
  target_compile_options(test_${name} PRIVATE -g)
  target_link_libraries(test_${name} PRIVATE ${T_LIBS})
  set(memcheck ${QEL_VALGRIND} --tool=memcheck --error-exitcode=1 --track-origins=yes
      --expensive-definedness-checks=yes -q)
  add_test(NAME ${name} COMMAND ${memcheck} $<TARGET_FILE:test_${name}>)
  qel_release_test(${name} test_${name})
  foreach(control secret_branch ${T_CONTROLS})
    add_test(NAME ${name}_control_${control} COMMAND ${memcheck} $<TARGET_FILE:test_${name}> ${control})
    set_tests_properties(${name}_control_${control} PROPERTIES
      PASS_REGULAR_EXPRESSION "(Conditional jump or move depends|Use of uninitialised value)")
    qel_release_test(${name}_control_${control})
  endforeach()
endfunction()

macro(qel_ct_test_each_build name)
  qel_ct_test(${name} EACH_BUILD ${ARGN})
endmacro()
