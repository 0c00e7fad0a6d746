// Catalog operations: loading the catalog file argument, queries, the XML
// and SGML edits and the final write.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "ambrel.h"
#include "fs.h"
#include "libxml.h"
#include "operations.h"
#include "save.h"
#include "values.h"

namespace ambrel {

namespace {

struct CatalogFree {
  void operator()(xmlCatalogPtr c) const { xmlFreeCatalog(c); }
};
using CatalogPtr = std::unique_ptr<std::remove_pointer_t<xmlCatalogPtr>, CatalogFree>;

struct DocFree {
  void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};

void dumpDefault(void *, FILE *out) { xmlCatalogDump(out); }
void dumpOne(void *catalog, FILE *out) { xmlACatalogDump(static_cast<xmlCatalogPtr>(catalog), out); }

void reportNotOverwritten(const char *path) {
  fprintf(stderr, "could not load %s as a catalog, not overwriting it\n", path);
}

// True when the file parses as XML with the catalog element of the catalog
// namespace at its root.  Quiet: the library reports the problems itself
// when it reads the file.
bool parsesAsXmlCatalog(const char *path) {
  std::unique_ptr<xmlDoc, DocFree> doc(
      xmlReadFile(path, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) return false;
  xmlNode *root = xmlDocGetRootElement(doc.get());
  return root && xmlStrEqual(root->name, X("catalog")) && root->ns && root->ns->href &&
         xmlStrEqual(root->ns->href, XML_CATALOGS_NAMESPACE);
}

// Writes a catalog to path, or deletes path when the catalog is empty.
// Returns 0, or -1 after reporting the failure.
int saveOrDelete(const char *path, xmlCatalogPtr catalog) {
  if (xmlCatalogIsEmpty(catalog) != 1) return saveCatalog(path, dumpOne, catalog);
  plat::FileStat st;
  if (plat::statLink(path, &st) != 0) return 0;
  if (plat::removeFile(path) == 0) return 0;
  fprintf(stderr, "could not remove %s: %s\n", path, strerror(errno));
  return -1;
}

// True when a file with content loaded as an SGML catalog without a single
// entry.  The library's SGML reader passes over the words it does not know,
// so that any text file loads; one without an entry is taken for what it
// most likely is, something else than a catalog.  Devices read as empty.
bool lacksEntries(const char *path, xmlCatalogPtr catalog) {
  plat::FileStat st;
  if (plat::statPath(path, &st) != 0 || st.kind != plat::FileKind::regular || st.size == 0) return false;
  return xmlCatalogIsEmpty(catalog) == 1;
}

bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// True when a regular file holds nothing but blanks and SGML comments
// ("--" to the next "--"): a catalog without entries yet, or with only a
// comment header.
bool onlyBlanksAndComments(const char *path) {
  plat::FileStat st;
  if (plat::statPath(path, &st) != 0 || st.kind != plat::FileKind::regular) return false;
  FILE *f = fopen(path, "rb");
  if (!f) return false;
  bool inComment = false, ok = true;
  int c;
  while (ok && (c = getc(f)) != EOF) {
    if (c == '-') {
      int next = getc(f);
      if (next == '-')
        inComment = !inComment;
      else if (!inComment)
        ok = false;
      else if (next != EOF)
        ungetc(next, f);
    } else if (!inComment && !isBlank(c)) {
      ok = false;
    }
  }
  if (ferror(f)) ok = false;
  fclose(f);
  return ok && !inComment;
}

// Loads an SGML catalog to edit it.  Returns -1 (after reporting it) when a
// file with content does not load as a catalog and is about to be saved
// over; blanks and comments alone make an empty catalog.
int loadForEdit(const Settings *s, const char *path, CatalogPtr *catalog) {
  catalog->reset(xmlLoadSGMLSuperCatalog(path));
  if (!s->noout || (*catalog ? !lacksEntries(path, catalog->get()) : !holdsData(path))) return 0;
  if (onlyBlanksAndComments(path)) return 0;
  reportNotOverwritten(path);
  return -1;
}

// Saves an edited SGML catalog, then the super catalog when the edit changed
// it.  After a failure nothing more is saved in this run: the later edits
// are printed instead.
void saveSgml(Settings *s, const char *file, xmlCatalogPtr catalog, xmlCatalogPtr super) {
  if (saveOrDelete(file, catalog) == 0 && (!super || saveOrDelete(plat::sgmlSuperCatalog, super) == 0))
    return;
  s->status = statusSave;
  s->noout = 0;
}

// Splits a path into its directory, with its last separator ("." when it
// has none), and its last component.
void splitPath(const char *path, std::string *dir, std::string *base) {
  const char *last = nullptr;
  for (const char *p = path; *p; p++)
    if (plat::isPathSeparator(*p)) last = p;
  *dir = last ? std::string(path, last + 1) : std::string(".");
  *base = last ? last + 1 : path;
}

// True when two paths, neither of which exists yet, name the same file.
bool sameNewFile(const char *a, const char *b) {
  std::string dirA, baseA, dirB, baseB;
  splitPath(a, &dirA, &baseA);
  splitPath(b, &dirB, &baseB);
  plat::FileStat da, db;
  if (baseA != baseB || plat::statPath(dirA.c_str(), &da) != 0 || plat::statPath(dirB.c_str(), &db) != 0)
    return false;
  return plat::sameFile(da, db);
}

// True when the edited catalog is to be listed in the super catalog: not
// when it is the super catalog itself, under any name, which would then be
// edited twice and the second save would undo the first.
bool updatesSuper(const Settings *s, const char *file) {
  if (s->noSuperUpdate) return false;
  plat::FileStat a, b;
  bool hasA = plat::statPath(file, &a) == 0, hasB = plat::statPath(plat::sgmlSuperCatalog, &b) == 0;
  if (hasA || hasB) return !plat::sameFile(a, b);
  return strcmp(file, plat::sgmlSuperCatalog) != 0 && !sameNewFile(file, plat::sgmlSuperCatalog);
}

void sgmlAdd(Settings *s, const char *file, const char *entry) {
  const char *superPath = plat::sgmlSuperCatalog;
  bool withSuper = updatesSuper(s, file);
  if (refuseToEdit(s, file) || (withSuper && refuseToEdit(s, superPath))) return;
  CatalogPtr catalog, super;
  if (loadForEdit(s, file, &catalog) != 0 || (withSuper && loadForEdit(s, superPath, &super) != 0)) {
    s->status = statusSave;
    return;
  }
  if (!catalog) catalog.reset(xmlNewCatalog(1));
  xmlACatalogAdd(catalog.get(), X("CATALOG"), X(entry), nullptr);
  if (withSuper) {
    if (!super) super.reset(xmlNewCatalog(1));
    xmlACatalogAdd(super.get(), X("CATALOG"), X(file), nullptr);
  }
  if (!s->noout) {
    xmlACatalogDump(catalog.get(), stdout);
    return;
  }
  saveSgml(s, file, catalog.get(), super.get());
}

void reportRemoveFailed(Settings *s, const char *path) {
  fprintf(stderr, "Failed to remove entry from %s\n", path);
  s->status = statusUsage;
}

// A removal that fails changes no file: neither the catalog nor the super
// catalog is written, and the catalog is deleted only when this removal
// emptied it.
void sgmlDel(Settings *s, const char *file, const char *entry) {
  const char *superPath = plat::sgmlSuperCatalog;
  if (refuseToEdit(s, file) || (updatesSuper(s, file) && refuseToEdit(s, superPath))) return;
  CatalogPtr catalog(xmlLoadSGMLSuperCatalog(file));
  if (!catalog || xmlACatalogRemove(catalog.get(), X(entry)) < 0) {
    reportRemoveFailed(s, file);
    if (catalog && !s->noout) xmlACatalogDump(catalog.get(), stdout);
    return;
  }
  if (!s->noout) {
    xmlACatalogDump(catalog.get(), stdout);
    return;
  }
  CatalogPtr super;
  if (updatesSuper(s, file) && xmlCatalogIsEmpty(catalog.get()) == 1) {
    super.reset(xmlLoadSGMLSuperCatalog(superPath));
    if (!super || xmlACatalogRemove(super.get(), X(file)) < 0) {
      reportRemoveFailed(s, superPath);
      super.reset();
    }
  }
  saveSgml(s, file, catalog.get(), super.get());
}

}  // namespace

bool printResult(xmlChar *result) {
  if (!result) return false;
  printf("%s\n", reinterpret_cast<const char *>(result));
  xmlFree(result);
  return true;
}

// True when the library reads the file as an SGML catalog: its first
// character that is a letter, '-' or '<' is not '<'.  Only called for a file
// that loaded.
bool catalogIsSgml(const char *path) {
  // The library reads a special file, whose size is 0, as an empty catalog.
  plat::FileStat st;
  if (plat::statPath(path, &st) != 0 || st.kind != plat::FileKind::regular) return true;
  FILE *f = fopen(path, "rb");
  if (!f) return false;
  int c;
  while ((c = getc(f)) != EOF) {
    if (c == '<' || c == '-' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) break;
  }
  fclose(f);
  return c != '<';
}

bool refuseToEdit(Settings *s, const char *path) {
  plat::FileStat st;
  if (plat::statPath(path, &st) != 0 || (st.kind != plat::FileKind::fifo && st.kind != plat::FileKind::socket))
    return false;
  fprintf(stderr, "cannot edit %s: not a regular file\n", path);
  s->status = statusSave;
  return true;
}

bool holdsData(const char *path) {
  plat::FileStat st;
  if (plat::statPath(path, &st) != 0) return plat::statLink(path, &st) == 0;
  return st.kind != plat::FileKind::regular || st.size > 0;
}

// Loads the catalog file argument into the library's default catalog.  A
// file that holds data but does not load as a catalog is marked so that it
// is never written over.
void loadCatalogWord(Settings *s, const char *word) {
  if (word[0] == 0) {
    xmlInitializeCatalog();
    return;
  }
  s->catalogFile = word;
  bool checkXml = false;
  if (s->create && !holdsData(word)) {
    // A new catalog, also in place of an empty file: the library would read
    // that as an empty SGML catalog, which takes no XML entries.
    xmlCatalogAdd(X("catalog"), X(word), nullptr);
  } else if (xmlLoadCatalog(word) < 0) {
    if (holdsData(word)) s->catalogUnreadable = 1;
  } else if (catalogIsSgml(word)) {
    s->catalogSgml = 1;
    // the entries as written in the file, without loading the catalogs it names
    CatalogPtr entries(xmlLoadSGMLSuperCatalog(word));
    if (!entries || lacksEntries(word, entries.get())) s->catalogUnreadable = 1;
  } else {
    checkXml = true;
  }
  // Reading is lazy: a first lookup makes the library read the file now.
  // Before the check parse: the entries the library keeps then lie side by
  // side instead of among the freed pieces of the check's tree, which makes
  // every later walk over them slower.
  xmlFree(xmlCatalogResolvePublic(X("")));
  if (checkXml && !parsesAsXmlCatalog(word)) s->catalogUnreadable = 1;
}

// Returns 0, or -1 when the conversion is refused.
int convertCatalog(Settings *s) {
  // The library's converter fails on the catalogs it is meant for, the
  // SGML ones; they are refused rather than handed to it.
  if (s->catalogSgml) {
    fprintf(stderr, "cannot convert the SGML catalog %s\n", s->catalogFile);
    s->status = statusUsage;
    return -1;
  }
  xmlCatalogConvert();
  return 0;
}

void runQueries(Settings *s, int argc, char **argv, int first) {
  for (int i = first; i < argc; i++) {
    const char *id = argv[i];
    xmlURI *uri = xmlParseURI(id);
    if (uri) {
      xmlFreeURI(uri);
      if (printResult(xmlCatalogResolveSystem(X(id)))) continue;
      printf("No entry for SYSTEM %s\n", id);
      if (printResult(xmlCatalogResolveURI(X(id)))) continue;
      printf("No entry for URI %s\n", id);
      s->status = statusNoEntry;
    } else if (!printResult(xmlCatalogResolvePublic(X(id)))) {
      printf("No entry for PUBLIC %s\n", id);
      s->status = statusNoEntry;
    }
  }
}

void addEdit(Settings *s, char **values) {
  if (s->sgml) {
    sgmlAdd(s, values[0], values[1]);
    return;
  }
  int rc = !values[2] || values[2][0] == 0 ? xmlCatalogAdd(X(values[0]), nullptr, X(values[1]))
                             : xmlCatalogAdd(X(values[0]), X(values[1]), X(values[2]));
  if (rc != 0) {
    printf("add command failed\n");
    s->status = statusAdd;
  }
}

void delEdit(Settings *s, char **values) {
  if (s->sgml) {
    sgmlDel(s, values[0], values[1]);
    return;
  }
  if (xmlCatalogRemove(X(values[0])) < 0) {
    fprintf(stderr, "Failed to remove entry %s\n", values[0]);
    s->status = statusUsage;
  }
}

void finalWrite(Settings *s) {
  if (s->sgml || !(s->addCount || s->delCount || s->create || s->convert)) return;
  if (!s->noout || !s->catalogFile || !s->catalogFile[0]) {
    xmlCatalogDump(stdout);
    return;
  }
  if (s->catalogUnreadable) {
    reportNotOverwritten(s->catalogFile);
    s->status = statusSave;
    return;
  }
  if (saveCatalog(s->catalogFile, dumpDefault, nullptr) != 0) s->status = statusSave;
}

}  // namespace ambrel
