// Operations on the catalogs: edits, loading, queries, conversion and the
// final write.
#pragma once
#include "ambrel.h"

namespace ambrel {

// One --add or --del edit; `values` are the option's values, all present
// but an XML --add's last, which is null at the end of the arguments.
void addEdit(Settings *s, char **values);
void delEdit(Settings *s, char **values);

// Operations on the catalogs.
// True (after reporting it, status 2) when a catalog to edit is a pipe or a
// socket: reading it once to load it and again to edit it would block.
bool refuseToEdit(Settings *s, const char *path);
void loadCatalogWord(Settings *s, const char *word);
bool catalogIsSgml(const char *path);
void runQueries(Settings *s, int argc, char **argv, int first);
void finalWrite(Settings *s);
int convertCatalog(Settings *s);

// True when path exists with content that could be lost by writing over it.
bool holdsData(const char *path);

}  // namespace ambrel
