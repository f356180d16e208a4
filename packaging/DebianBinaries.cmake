# Run by CPack on the staged tree just before it packs the .deb
# (CPACK_PRE_BUILD_SCRIPTS), in place of CPack's own dependency scan.
#
# That scan (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) also lists every shared object
# under /usr/lib or one folder below it, and for any it finds writes postinst
# and postrm scripts that run ldconfig. Our one shared object is the viewer's
# private module, which hexlore-help loads by its path beside itself, so
# ldconfig has nothing to do with it. The scan stays off, and this script
# does the part of it we want, as Debian's dh_strip and dh_shlibdeps would:
#  - every ELF file loses its .comment and .note sections (the compiler's
#    version strings; the build id, in .note.gnu.build-id, stays) and, with
#    CPACK_STRIP_FILES, its symbols: CMake strips installed targets only, not
#    executables installed as plain files;
#  - dpkg-shlibdeps names the packages they link against, which are added
#    to the package's CPACK_DEBIAN_<COMPONENT>_PACKAGE_DEPENDS after the ones
#    given there.
# Each component is staged in a folder of its own and becomes a package of its
# own, so each is scanned on its own: the kit's package must not depend on
# what only the reader's programs link, and the other way round.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# Cleans the ELF files under staged_dir and adds what they link against to the
# variable depends_var.
function(hexlore_debian_binaries staged_dir depends_var)
  file(GLOB_RECURSE _hexlore_staged LIST_DIRECTORIES false "${staged_dir}/*")
  set(_hexlore_elf_files "")
  foreach(_hexlore_file IN LISTS _hexlore_staged)
    if(IS_SYMLINK "${_hexlore_file}")
      continue()
    endif()
    file(READ "${_hexlore_file}" _hexlore_magic LIMIT 4 HEX)
    if(_hexlore_magic STREQUAL "7f454c46")
      list(APPEND _hexlore_elf_files "${_hexlore_file}")
    endif()
  endforeach()
  if(NOT _hexlore_elf_files)
    return()
  endif()

  set(_hexlore_objcopy_options --remove-section=.comment --remove-section=.note)
  if(CPACK_STRIP_FILES)
    list(PREPEND _hexlore_objcopy_options --strip-unneeded)
  endif()
  foreach(_hexlore_file IN LISTS _hexlore_elf_files)
    execute_process(
      COMMAND "${CPACK_HEXLORE_OBJCOPY}" ${_hexlore_objcopy_options} "${_hexlore_file}"
      RESULT_VARIABLE _hexlore_result
      ERROR_VARIABLE _hexlore_error)
    if(NOT _hexlore_result EQUAL 0)
      message(FATAL_ERROR "objcopy could not clean ${_hexlore_file}: ${_hexlore_error}")
    endif()
  endforeach()

  # dpkg-shlibdeps wants a debian/control in its working folder; an empty one
  # will do, as for CPack's own scan.
  find_program(_hexlore_shlibdeps dpkg-shlibdeps)
  if(NOT _hexlore_shlibdeps)
    message(FATAL_ERROR "dpkg-shlibdeps (package dpkg-dev) is needed to find the package's dependencies")
  endif()
  set(_hexlore_work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
  file(REMOVE_RECURSE "${_hexlore_work}")
  file(WRITE "${_hexlore_work}/debian/control" "")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C
            "${_hexlore_shlibdeps}" --ignore-missing-info -O ${_hexlore_elf_files}
    WORKING_DIRECTORY "${_hexlore_work}"
    RESULT_VARIABLE _hexlore_result
    OUTPUT_VARIABLE _hexlore_output
    ERROR_VARIABLE _hexlore_error
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REMOVE_RECURSE "${_hexlore_work}")
  if(NOT _hexlore_result EQUAL 0 OR NOT _hexlore_output MATCHES "^shlibs:Depends=(.+)$")
    message(FATAL_ERROR "dpkg-shlibdeps failed on ${_hexlore_elf_files}:\n${_hexlore_error}${_hexlore_output}")
  endif()
  if(${depends_var})
    set(${depends_var} "${${depends_var}}, ${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${depends_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

foreach(_hexlore_component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER "${_hexlore_component}" _hexlore_upper)
  hexlore_debian_binaries("${CPACK_TEMPORARY_DIRECTORY}/${_hexlore_component}"
                          CPACK_DEBIAN_${_hexlore_upper}_PACKAGE_DEPENDS)
endforeach()
