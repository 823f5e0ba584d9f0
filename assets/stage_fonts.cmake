# Copies the two program fonts when the cache has them; without them the program falls back.
file(MAKE_DIRECTORY "${DST}")
foreach(f SourceHanSansSC-Regular.otf SourceHanSansSC-Bold.otf)
  if(EXISTS "${SRC}/${f}")
    file(COPY_FILE "${SRC}/${f}" "${DST}/${f}" ONLY_IF_DIFFERENT)
  else()
    message(STATUS "font ${f} not in ${SRC}: the program will use its fallback font")
  endif()
endforeach()
