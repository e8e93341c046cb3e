# Read by cpack. Without dpkg-shlibdeps cpack would make a package that
# names none of the libraries it links, and without file it stops with a
# message that does not say which package to install.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(ORV_SHLIBDEPS dpkg-shlibdeps)
  find_program(ORV_FILE file)
  if(NOT ORV_SHLIBDEPS OR NOT ORV_FILE)
    message(FATAL_ERROR "Für das Debian-Paket fehlen dpkg-shlibdeps oder file: apt-get install dpkg-dev file")
  endif()
endif()
