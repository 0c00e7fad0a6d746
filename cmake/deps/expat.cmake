# The compile definitions that expat and its users must share; included both by
# the library's build here and by the suite's dep::expat target, so they agree.
# XML_LARGE_SIZE widens the old position functions; from 2.9.0 on the headers
# offer 64-bit ones instead and deprecate the macro.
function(tolvane_expat_defines version out)
  set(defs XML_DTD XML_GE=1 XML_NS)
  if(version VERSION_LESS 2.9.0)
    list(APPEND defs XML_LARGE_SIZE)
  endif()
  set(${out} ${defs} PARENT_SCOPE)
endfunction()
