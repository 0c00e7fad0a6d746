// Operations on the catalogs: edits, loading, queries, conversion and the
// final write.
#pragma once
#include "ambrel.h"

namespace ambrel {

// One --add or --del edit; `values` are the option's values (all present).
void addEdit(Settings *s, char **values);
void delEdit(Settings *s, char **values);

// Operations on the catalogs.
void loadCatalogWord(Settings *s, const char *word);
bool catalogIsSgml(const char *path);
void runQueries(Settings *s, int argc, char **argv, int first);
void finalWrite(Settings *s);
int convertCatalog(Settings *s);

// True when path exists with content that could be lost by writing over it.
bool holdsData(const char *path);

}  // namespace ambrel
