# Runs when installing (cmake --install, or the install target): puts the LV2 and VST3 bundles in
# folders worked out from the prefix of this install. Given by the install rule: q51_lv2_dir and
# q51_vst3_dir (the folders chosen, or empty), q51_lv2_files, q51_vst3_binary and
# q51_vst3_binary_dir. file(INSTALL) puts $DESTDIR in front of each folder and lists what it
# writes in the install manifest.

# A prefix inside the user's home installs for that user alone: the bundles go where hosts look in
# a home. Paths are compared as paths, so no character of the home's path has a meaning of its own.
set(q51_home "$ENV{HOME}")
set(q51_prefix_in_home FALSE)
if(q51_home AND NOT q51_home STREQUAL "/")
  cmake_path(IS_PREFIX q51_home "${CMAKE_INSTALL_PREFIX}" NORMALIZE q51_prefix_in_home)
endif()

# The folder for one kind of bundle: the one chosen (under the prefix when relative), else by the
# prefix.
function(q51_bundle_folder chosen in_home in_prefix out)
  if(chosen)
    cmake_path(ABSOLUTE_PATH chosen BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE OUTPUT_VARIABLE folder)
  elseif(q51_prefix_in_home)
    cmake_path(APPEND q51_home "${in_home}" OUTPUT_VARIABLE folder)
  else()
    cmake_path(APPEND CMAKE_INSTALL_PREFIX "${in_prefix}" OUTPUT_VARIABLE folder)
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

q51_bundle_folder("${q51_lv2_dir}" .lv2 lib/lv2 q51_lv2)
q51_bundle_folder("${q51_vst3_dir}" .vst3 lib/vst3 q51_vst3)

set(q51_library_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                            WORLD_EXECUTE)
foreach(file IN LISTS q51_lv2_files)
  if(file MATCHES "\\.so$")
    file(INSTALL "${file}" DESTINATION "${q51_lv2}/Q-51.lv2" FILE_PERMISSIONS ${q51_library_permissions})
  else()
    file(INSTALL "${file}" DESTINATION "${q51_lv2}/Q-51.lv2")
  endif()
endforeach()
file(INSTALL "${q51_vst3_binary}" DESTINATION "${q51_vst3}/Q-51.vst3/${q51_vst3_binary_dir}"
     FILE_PERMISSIONS ${q51_library_permissions})
