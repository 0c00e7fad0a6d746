# cmake -P copyright.cmake -DOUT=<file> -DPARTS=<file of title=path lines>
# The package's copyright file: the suite's licence, then the licence of
# every library linked into the programs, each under its name.
file(STRINGS ${PARTS} parts)
file(WRITE ${OUT} "")
foreach(part ${parts})
  string(FIND "${part}" "=" eq)
  string(SUBSTRING "${part}" 0 ${eq} title)
  math(EXPR from "${eq} + 1")
  string(SUBSTRING "${part}" ${from} -1 path)
  file(READ ${path} text)
  file(APPEND ${OUT} "${title}\n\n${text}\n")
endforeach()
