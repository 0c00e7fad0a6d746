# cmake -P lua-licence.cmake -DHEADER=<lua.h> -DOUT=<file>
# The Lua library ships its licence as the comment block that ends lua.h.
file(READ ${HEADER} text)
string(REGEX MATCH "\\*+\n\\* (Copyright[^\n]*\n(\\*[^\n]*\n)*)\\*+/" block "${text}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "no licence notice found at the end of ${HEADER}")
endif()
string(REGEX REPLACE "(^|\n)\\* ?" "\\1" notice "${CMAKE_MATCH_1}")
file(WRITE ${OUT} "${notice}")
