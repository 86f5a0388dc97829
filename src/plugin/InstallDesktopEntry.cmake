# Runs when installing: writes the desktop entry with the installed program's and icon's paths
# under the prefix of this install, so its launcher starts Q-51 whether or not the program's folder
# is on the session's PATH. Given by the install rule: q51_desktop_template, q51_bindir,
# q51_icondir and q51_desktop_dir (folders, relative ones under the prefix).

function(q51_installed_path dir file out)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE OUTPUT_VARIABLE folder)
  cmake_path(APPEND folder "${file}" OUTPUT_VARIABLE path)
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# A string value of a desktop entry: a backslash is written as two.
function(q51_desktop_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

q51_installed_path("${q51_bindir}" q51 q51_program)
q51_installed_path("${q51_icondir}" q51.svg q51_icon_path)

# Exec takes the program as one argument: "%" doubled, and, when the path holds a character the
# entry's quoting rules reserve (a blank, a quote, "$", "~" …), the path in double quotes with
# '"', '`', '$' and '\' escaped inside them. Then it is a string value like any other.
string(REPLACE "%" "%%" q51_exec "${q51_program}")
if(q51_exec MATCHES "[] \t\n\"'\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" q51_exec "${q51_exec}")
  set(q51_exec "\"${q51_exec}\"")
endif()
q51_desktop_string("${q51_exec}" q51_exec)
q51_desktop_string("${q51_icon_path}" q51_icon)

# Written in a temporary folder of its own: an install as root leaves nothing in the build tree
# that a later install as the user could not overwrite.
set(q51_temp "$ENV{TMPDIR}")
if(NOT q51_temp)
  set(q51_temp /tmp)
endif()
string(RANDOM LENGTH 12 q51_random)
set(q51_scratch "${q51_temp}/q51-desktop-entry-${q51_random}")
configure_file("${q51_desktop_template}" "${q51_scratch}/q51.desktop" @ONLY)
q51_installed_path("${q51_desktop_dir}" "" q51_applications)
file(INSTALL "${q51_scratch}/q51.desktop" DESTINATION "${q51_applications}")
file(REMOVE_RECURSE "${q51_scratch}")
