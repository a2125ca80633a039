# Copies the vPIC data file beside the program when it exists (decoding reports "unavailable" without it).
if(EXISTS "${SRC}")
  get_filename_component(_dir "${DST}" DIRECTORY)
  file(MAKE_DIRECTORY "${_dir}")
  file(COPY_FILE "${SRC}" "${DST}" ONLY_IF_DIFFERENT)
endif()
