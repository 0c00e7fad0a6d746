// Output files written whole go through plat::WholeFileSave; this says when
// a name must instead be left to libxml2's own file saver.
#pragma once

// Whether libxml2's file saver writes the file of that name.  It reads
// "%XX" as an escape and a "file:" name as a URI, so the file it writes may
// be another: such a name is handed to the saver, which writes it in place,
// since a temporary beside the name would not be its own.
bool savedAsNamed(const char *target);
