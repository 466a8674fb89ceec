# The version every program prints and the package carries, from one place: the project's
# version (project() in the top CMakeLists.txt) and, when built from a git checkout, the
# checkout's description (`git describe --tags --always --dirty`), so that a report or a bug
# names the exact build.
#
# Included, it defines the functions below. Run as a script (cmake -P) with SOURCE_DIR,
# VERSION and OUTPUT, it writes the header the version library compiles, touching it only when
# its text changes: a build after a commit recompiles one file, a build without one nothing.

function(selvane_git_description source_dir out)
  set(description "")
  find_program(SELVANE_GIT git)
  # A checkout's .git is a folder, a worktree's a file; a source tarball has neither.
  if(SELVANE_GIT AND EXISTS "${source_dir}/.git")
    execute_process(COMMAND "${SELVANE_GIT}" -C "${source_dir}" describe --tags --always --dirty
                    OUTPUT_VARIABLE description OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE failed)
    if(failed)
      set(description "")
    endif()
  endif()
  set(${out} "${description}" PARENT_SCOPE)
endfunction()

# The Debian package's version: the project's version, and for a build between releases
# "+git" with the number of commits (so that a later build sorts later) and the commit, and
# ".dirty" when tracked files were changed: the package says what its programs say.
function(selvane_package_version source_dir version out)
  set(result "${version}")
  find_program(SELVANE_GIT git)
  if(SELVANE_GIT AND EXISTS "${source_dir}/.git")
    execute_process(COMMAND "${SELVANE_GIT}" -C "${source_dir}" describe --tags --exact-match
                    RESULT_VARIABLE untagged OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND "${SELVANE_GIT}" -C "${source_dir}" rev-list --count HEAD
                    OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND "${SELVANE_GIT}" -C "${source_dir}" rev-parse --short HEAD
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND "${SELVANE_GIT}" -C "${source_dir}" diff-index --quiet HEAD --
                    RESULT_VARIABLE dirty OUTPUT_QUIET ERROR_QUIET)
    if(untagged AND count AND commit)
      set(result "${version}+git${count}.${commit}")
    endif()
    if(dirty)
      set(result "${result}.dirty")
      if(NOT untagged)
        set(result "${version}+dirty")
      endif()
    endif()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(selvane_write_if_changed file text)
  file(WRITE "${file}.new" "${text}")
  file(COPY_FILE "${file}.new" "${file}" ONLY_IF_DIFFERENT)
  file(REMOVE "${file}.new")
endfunction()

# With PACKAGE_VERSION_FILE, the Debian package's version is written there as well, for the
# package step to take (packaging/CPackProject.cmake.in).
if(CMAKE_SCRIPT_MODE_FILE)
  selvane_git_description("${SOURCE_DIR}" description)
  string(CONCAT header
       "// Written by cmake/SelvaneVersion.cmake at each build; not to be edited.\n"
       "#pragma once\n"
       "#define SELVANE_VERSION \"${VERSION}\"\n"
       "#define SELVANE_GIT_DESCRIPTION \"${description}\"\n")
  selvane_write_if_changed("${OUTPUT}" "${header}")
  if(PACKAGE_VERSION_FILE)
    selvane_package_version("${SOURCE_DIR}" "${VERSION}" package_version)
    selvane_write_if_changed("${PACKAGE_VERSION_FILE}" "${package_version}\n")
  endif()
endif()
