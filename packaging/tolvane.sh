# Tolvane command-line tools in /opt/tolvane: programs, manuals and bash
# completions.  Appended, not prepended: the distribution's own programs of
# the same names (gzip, xz, zcat, lua, ...) keep their place.
case ":${PATH:-}:" in
  *:/opt/tolvane/bin:*) ;;
  *) PATH="${PATH:+$PATH:}/opt/tolvane/bin"; export PATH ;;
esac
# An empty entry in MANPATH stands for the system's own manual path.
case ":${MANPATH:-}:" in
  *:/opt/tolvane/share/man:*) ;;
  *) MANPATH="${MANPATH:-}:/opt/tolvane/share/man"; export MANPATH ;;
esac
case ":${XDG_DATA_DIRS:-}:" in
  *:/opt/tolvane/share:*) ;;
  *) XDG_DATA_DIRS="${XDG_DATA_DIRS:-/usr/local/share:/usr/share}:/opt/tolvane/share"; export XDG_DATA_DIRS ;;
esac
