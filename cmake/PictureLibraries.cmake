# halvora_picture_libraries: the libraries the codecs decode with (libpng, zlib, libjpeg, libtiff,
# LibRaw). A program whose property HALVORA_STATIC_PICTURE_LIBRARIES is on links their static
# archives instead, where the system has them all. The reader process starts once for every
# read; loading and relocating these shared libraries and the ten they bring was over a third
# of its start, more still beside busy processes.
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBRAW REQUIRED IMPORTED_TARGET libraw)

# The static archives of every library that pkg-config lists for linking them statically, in one
# group (LibRaw's own list leaves out libjpeg, which its archive needs). Libraries the system has
# no archive of stay shared: the C library and LCMS, which LibRaw alone uses.
function(halvora_find_static_picture_archives out)
  set(archives "")
  set(shared "")
  foreach(module IN ITEMS libraw libtiff-4 libpng16 libjpeg zlib)
    pkg_check_modules(static_${module} QUIET ${module})
    if(NOT static_${module}_FOUND)
      set(${out} "" PARENT_SCOPE)
      return()
    endif()
    foreach(name IN LISTS static_${module}_STATIC_LIBRARIES)
      if(name MATCHES "^(stdc\\+\\+|gomp)$")
        continue()  # the compiler links its runtimes itself, as the program asks
      elseif(name MATCHES "^(m|pthread|dl)$")
        list(APPEND shared ${name})
        continue()
      endif()
      find_library(HALVORA_ARCHIVE_${name} NAMES lib${name}.a HINTS ${static_${module}_STATIC_LIBRARY_DIRS})
      if(HALVORA_ARCHIVE_${name})
        list(APPEND archives ${HALVORA_ARCHIVE_${name}})
      elseif(name MATCHES "^(raw|tiff|png16|jpeg|z)$")
        set(${out} "" PARENT_SCOPE)  # one of the five themselves: all stay shared
        return()
      else()
        list(APPEND shared ${name})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES archives)
  list(REMOVE_DUPLICATES shared)
  # Nothing taken from an archive is exported: a shared library in the same process that uses
  # one of these libraries (FreeType uses libpng and zlib; GraphicsMagick, loaded later, all of
  # them) binds to its own shared copy, never to the program's.
  set(${out} -Wl,--exclude-libs,ALL -Wl,--start-group ${archives} -Wl,--end-group ${shared} PARENT_SCOPE)
endfunction()

halvora_find_static_picture_archives(HALVORA_STATIC_PICTURE_LINK)
set(shared_picture_libraries PNG::PNG ZLIB::ZLIB JPEG::JPEG TIFF::TIFF PkgConfig::LIBRAW)
add_library(halvora_picture_libraries INTERFACE)
if(HALVORA_STATIC_PICTURE_LINK)
  # Each library is compiled against the shared ones (HALVORA_STATIC_PICTURE_LIBRARIES is read
  # on the target being built or linked): the headers are the same, only the link differs.
  set(static_wanted "$<BOOL:$<TARGET_PROPERTY:HALVORA_STATIC_PICTURE_LIBRARIES>>")
  target_link_libraries(halvora_picture_libraries INTERFACE
                        "$<${static_wanted}:${HALVORA_STATIC_PICTURE_LINK}>"
                        "$<$<NOT:${static_wanted}>:${shared_picture_libraries}>")
else()
  message(STATUS "Picture libraries: no static archives of them all; the reader links them shared")
  target_link_libraries(halvora_picture_libraries INTERFACE ${shared_picture_libraries})
endif()
