// The navigation shell: a prompt that treats the document as a file system
// whose paths are XPath expressions. One command per line on standard input;
// command output goes to the shell's output stream, the prompt to standard
// output.
#include "shell.h"

#include <cstdarg>
#include <cstring>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/debugXML.h>
#include <libxml/parser.h>
#include <libxml/relaxng.h>
#include <libxml/uri.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlmemory.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "filesave.h"
#include "wholefile.h"

namespace {

// Buffer sizes of the shell: a line or prompt holds 499 characters, a
// command word 99, an argument 399, a printed path 498.
constexpr int LINE_SIZE = 500;
constexpr int COMMAND_SIZE = 100;
constexpr int ARGUMENT_SIZE = 400;
constexpr int PATH_SHOWN = 498;

struct ShellContext {
  char *fileName;
  xmlDocPtr document;
  xmlNodePtr currentNode;
  xmlXPathContextPtr xpathContext;
  int loaded;
  FILE *output;
};

const char *str(const xmlChar *text) { return reinterpret_cast<const char *>(text); }
const xmlChar *xstr(const char *text) { return reinterpret_cast<const xmlChar *>(text); }

const char *const helpLines[] = {
    "base         display XML base of the node",
    "setbase URI  change the XML base of the node",
    "bye          leave shell",
    "cat [node]   display node or current node",
    "cd [path]    change directory to path or to root",
    "dir [path]   dumps information about the node (namespace, attributes, content)",
    "du [path]    show the structure of the subtree under path or the current node",
    "exit         leave shell",
    "help         display this help",
    "free         display memory usage",
    "load [name]  load a new document with name",
    "ls [path]    list contents of path or the current directory",
    "set xml_fragment replace the current node content with the fragment parsed in context",
    "xpath expr   evaluate the XPath expression in that context and print the result",
    "setns nsreg  register a namespace to a prefix in the XPath evaluation context",
    "             format for nsreg is: prefix=[nsuri] (i.e. prefix= unsets a prefix)",
    "setrootns    register all namespace found on the root element",
    "             the default namespace if any uses 'defaultns' prefix",
    "pwd          display current working directory",
    "whereis      display absolute path of [path] or current working directory",
    "quit         leave shell",
    "save [name]  save this document to name or the original name",
    "write [name] write the current node to the filename",
    "validate     check the document for errors",
    "relaxng rng  validate the document against the Relax-NG schemas",
    "grep string  search for a string in the subtree",
};

// The validators' error and warning callback: their messages go to the
// shell's output.
void shellPrinter(void *ctx, const char *msg, ...) {
  auto *shell = static_cast<ShellContext *>(ctx);
  va_list args;
  va_start(args, msg);
  vfprintf(shell->output, msg, args);
  va_end(args);
}

bool isDocumentNode(xmlNodePtr node) {
  return node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE;
}

int childCount(xmlNodePtr node) {
  int n = 0;
  for (xmlNodePtr c = node->children; c; c = c->next) n++;
  return n;
}

// The type letter and count of a listing line; the name part is printed by
// the caller.
void nodeLetterAndCount(xmlNodePtr node, char *letter, int *count) {
  switch (node->type) {
    case XML_ELEMENT_NODE: *letter = '-'; *count = childCount(node); return;
    case XML_ATTRIBUTE_NODE: *letter = 'a'; *count = childCount(node); return;
    case XML_TEXT_NODE: *letter = 't'; *count = xmlStrlen(node->content); return;
    case XML_CDATA_SECTION_NODE: *letter = 'C'; *count = xmlStrlen(node->content); return;
    case XML_ENTITY_REF_NODE: *letter = 'e'; *count = 1; return;
    case XML_ENTITY_NODE: *letter = 'E'; *count = 1; return;
    case XML_PI_NODE: *letter = 'p'; *count = xmlStrlen(node->content); return;
    case XML_COMMENT_NODE: *letter = 'c'; *count = xmlStrlen(node->content); return;
    case XML_DOCUMENT_NODE: *letter = 'd'; *count = childCount(node); return;
    case XML_DOCUMENT_TYPE_NODE: *letter = 'T'; *count = 1; return;
    case XML_DOCUMENT_FRAG_NODE: *letter = 'F'; *count = 1; return;
    case XML_NOTATION_NODE: *letter = 'N'; *count = 1; return;
    case XML_HTML_DOCUMENT_NODE: *letter = 'h'; *count = childCount(node); return;
    case XML_DTD_NODE:
    case XML_ELEMENT_DECL:
    case XML_ATTRIBUTE_DECL:
    case XML_ENTITY_DECL:
    case XML_XINCLUDE_START:
    case XML_XINCLUDE_END: *letter = '?'; *count = 1; return;
    case XML_NAMESPACE_DECL: *letter = 'n'; *count = 1; return;
  }
  *letter = '?';
  *count = 0;
}

// Whether the properties and nsDef fields mean what their names say: other
// node records keep different data (short text, with compact text nodes) or
// nothing at all in that place.
bool hasElementFields(xmlNodePtr node) {
  return node->type == XML_ELEMENT_NODE || node->type == XML_XINCLUDE_START ||
         node->type == XML_XINCLUDE_END;
}

// One listing line: type letter, attribute and namespace flags, count, name.
void printNodeLine(ShellContext *shell, xmlNodePtr node) {
  FILE *out = shell->output;
  if (!node) {
    fprintf(out, "NULL\n");
    return;
  }
  char letter;
  int count;
  nodeLetterAndCount(node, &letter, &count);
  fputc(letter, out);
  if (node->type != XML_NAMESPACE_DECL) {
    bool fields = hasElementFields(node);
    fputc(fields && node->properties ? 'a' : '-', out);
    fputc(fields && node->nsDef ? 'n' : '-', out);
  }
  fprintf(out, " %8d ", count);
  switch (node->type) {
    case XML_ELEMENT_NODE:
      if (node->ns && node->ns->prefix) fprintf(out, "%s:", str(node->ns->prefix));
      if (node->name) fprintf(out, "%s", str(node->name));
      break;
    case XML_NAMESPACE_DECL: {
      auto *ns = reinterpret_cast<xmlNsPtr>(node);
      if (ns->prefix)
        fprintf(out, "%s -> %s", str(ns->prefix), str(ns->href));
      else
        fprintf(out, "default -> %s", str(ns->href));
      break;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DOCUMENT_FRAG_NODE:
    case XML_NOTATION_NODE:
    case XML_HTML_DOCUMENT_NODE:
      break;
    default:
      if (node->name) fprintf(out, "%s", str(node->name));
      break;
  }
  fputc('\n', out);
}

// Lists the children of a node, or the node itself when it has none.
void listNode(ShellContext *shell, xmlNodePtr node) {
  if (!node) {
    fprintf(shell->output, "NULL\n");
    return;
  }
  if (isDocumentNode(node)) {
    for (xmlNodePtr c = node->children; c; c = c->next) printNodeLine(shell, c);
    return;
  }
  if (node->type == XML_NAMESPACE_DECL || !node->children) {
    printNodeLine(shell, node);
    return;
  }
  for (xmlNodePtr c = node->children; c; c = c->next) printNodeLine(shell, c);
}

// Whether a walk may go down into the node's children: never below an
// entity reference (its children are the shared entity content) and never
// from a namespace record, which has none.
bool descends(xmlNodePtr node) {
  return node->type != XML_ENTITY_REF_NODE && node->type != XML_NAMESPACE_DECL && node->children;
}

// Prints the element outline of the subtree under start, indented by depth;
// the walk never leaves that subtree.
void showStructure(ShellContext *shell, xmlNodePtr start) {
  if (!start || start->type == XML_NAMESPACE_DECL) return;
  FILE *out = shell->output;
  xmlNodePtr node = start;
  int depth = 0;
  while (node) {
    if (isDocumentNode(node)) {
      fprintf(out, "/\n");
      node = node->children;
      continue;
    }
    if (node->type == XML_ELEMENT_NODE) {
      for (int i = 0; i < depth; i++) fprintf(out, "  ");
      if (node->ns && node->ns->prefix) fprintf(out, "%s:", str(node->ns->prefix));
      fprintf(out, "%s\n", str(node->name));
    }
    if (descends(node)) {
      node = node->children;
      depth++;
      continue;
    }
    if (node == start) return;
    if (node->next) {
      node = node->next;
      continue;
    }
    // Climb to the first ancestor with a next sibling, stopping at the start.
    for (;;) {
      node = node->parent;
      depth--;
      if (!node || node == start) return;
      if (node->next) {
        node = node->next;
        break;
      }
    }
  }
}

// Reports every comment and text node holding text, from start to the end of
// the document (not only below start).
void grepFrom(ShellContext *shell, const char *text, xmlNodePtr start) {
  if (!start || start->type == XML_NAMESPACE_DECL) return;
  xmlNodePtr node = start;
  while (node) {
    xmlNodePtr listed = nullptr;
    xmlNodePtr pathOf = nullptr;
    if (node->type == XML_COMMENT_NODE && xmlStrstr(node->content, xstr(text))) {
      listed = pathOf = node;
    } else if (node->type == XML_TEXT_NODE && xmlStrstr(node->content, xstr(text))) {
      listed = pathOf = node->parent;
    }
    if (listed) {
      xmlChar *path = xmlGetNodePath(pathOf);
      fprintf(shell->output, "%s : ", path ? str(path) : "(null)");
      xmlFree(path);
      listNode(shell, listed);
    }
    if (isDocumentNode(node) || descends(node)) {
      node = node->children;
      continue;
    }
    while (node && !node->next) node = node->parent;
    if (node) node = node->next;
  }
}

// Writes one node as the cat command shows it.
void dumpNode(ShellContext *shell, xmlNodePtr node) {
  FILE *out = shell->output;
  if (shell->document->type == XML_HTML_DOCUMENT_NODE) {
    if (node->type == XML_HTML_DOCUMENT_NODE)
      htmlDocDump(out, reinterpret_cast<xmlDocPtr>(node));
    else
      htmlNodeDumpFile(out, shell->document, node);
  } else {
    if (node->type == XML_DOCUMENT_NODE)
      xmlDocDump(out, reinterpret_cast<xmlDocPtr>(node));
    else
      xmlElemDump(out, shell->document, node);
  }
}

// Shows what the library knows of one node: the document head, an
// attribute with its value, or a node with its namespace, attributes and
// content.
void dirNode(ShellContext *shell, xmlNodePtr node) {
  if (isDocumentNode(node))
    xmlDebugDumpDocumentHead(shell->output, reinterpret_cast<xmlDocPtr>(node));
  else if (node->type == XML_ATTRIBUTE_NODE)
    xmlDebugDumpAttr(shell->output, reinterpret_cast<xmlAttrPtr>(node), 0);
  else
    xmlDebugDumpOneNode(shell->output, node, 0);
}

void printPath(ShellContext *shell, xmlNodePtr node) {
  xmlChar *path = xmlGetNodePath(node);
  if (!path) return;
  fprintf(shell->output, "%.*s\n", PATH_SHOWN, str(path));
  xmlFree(path);
}

enum class NodeCommand { Du, Ls, Dir, Whereis, Cd, Cat };

// Applies a path command to one member of a node set.
void applyToMember(ShellContext *shell, NodeCommand cmd, xmlNodePtr node) {
  switch (cmd) {
    case NodeCommand::Du:
      showStructure(shell, node);
      return;
    case NodeCommand::Ls:
      listNode(shell, node);
      return;
    case NodeCommand::Dir:
      if (node)
        dirNode(shell, node);
      else
        fprintf(shell->output, "NULL\n");
      return;
    case NodeCommand::Whereis:
      if (node) printPath(shell, node);
      return;
    case NodeCommand::Cat:
      fprintf(shell->output, " -------\n");
      if (!node) {
        fprintf(shell->output, "NULL\n");
        return;
      }
      dumpNode(shell, node);
      fprintf(shell->output, "\n");
      return;
    case NodeCommand::Cd:
      return;
  }
}

// cd to the one node of a set; a namespace record leaves no current node.
void changeNode(ShellContext *shell, const char *arg, xmlNodeSetPtr set) {
  if (!set) {
    fprintf(shell->output, "%s is an empty Node Set\n", arg);
    return;
  }
  if (set->nodeNr != 1) {
    fprintf(shell->output, "%s is a %d Node Set\n", arg, set->nodeNr);
    return;
  }
  if (set->nodeTab[0]->type == XML_NAMESPACE_DECL) {
    fprintf(shell->output, "cannot cd to namespace\n");
    shell->currentNode = nullptr;
    return;
  }
  shell->currentNode = set->nodeTab[0];
}

// Evaluates arg from the current node and applies cmd to the node set it
// gives; other result types are named.
void evaluatePath(ShellContext *shell, NodeCommand cmd, const char *arg) {
  FILE *out = shell->output;
  shell->xpathContext->node = shell->currentNode;
  xmlXPathObjectPtr res = xmlXPathEval(xstr(arg), shell->xpathContext);
  if (!res) {
    fprintf(out, "%s: no such node\n", arg);
    shell->xpathContext->node = nullptr;
    return;
  }
  switch (res->type) {
    case XPATH_UNDEFINED: fprintf(out, "%s: no such node\n", arg); break;
    case XPATH_NODESET:
      if (cmd == NodeCommand::Cd) {
        changeNode(shell, arg, res->nodesetval);
      } else if (res->nodesetval) {
        for (int i = 0; i < res->nodesetval->nodeNr; i++)
          applyToMember(shell, cmd, res->nodesetval->nodeTab[i]);
      }
      break;
    case XPATH_BOOLEAN: fprintf(out, "%s is a Boolean\n", arg); break;
    case XPATH_NUMBER: fprintf(out, "%s is a number\n", arg); break;
    case XPATH_STRING: fprintf(out, "%s is a string\n", arg); break;
    case XPATH_USERS: fprintf(out, "%s is user-defined\n", arg); break;
    case XPATH_XSLT_TREE: fprintf(out, "%s is an XSLT value tree\n", arg); break;
  }
  xmlXPathFreeObject(res);
  shell->xpathContext->node = nullptr;
}

void validateCommand(ShellContext *shell, char *arg) {
  xmlValidCtxtPtr vctxt = xmlNewValidCtxt();
  if (!vctxt) return;
  vctxt->userData = shell;
  vctxt->error = shellPrinter;
  vctxt->warning = shellPrinter;
  if (!*arg) {
    xmlValidateDocument(vctxt, shell->document);
  } else {
    xmlDtdPtr dtd = xmlParseDTD(nullptr, xstr(arg));
    if (dtd) {
      xmlValidateDtd(vctxt, shell->document, dtd);
      xmlFreeDtd(dtd);
    }
  }
  xmlFreeValidCtxt(vctxt);
}

// Replaces the explored document with the file arg. The new XPath context
// is made first, so a failure leaves the shell as it was.
void loadCommand(ShellContext *shell, char *arg) {
  xmlDocPtr doc = shell->document->type == XML_HTML_DOCUMENT_NODE ? htmlParseFile(arg, nullptr)
                                                                  : xmlReadFile(arg, nullptr, 0);
  if (!doc) return;
  xmlXPathContextPtr xpath = xmlXPathNewContext(doc);
  if (!xpath) {
    xmlFreeDoc(doc);
    return;
  }
  if (shell->loaded) xmlFreeDoc(shell->document);
  shell->loaded = 1;
  xmlXPathFreeContext(shell->xpathContext);
  xmlFree(shell->fileName);
  shell->document = doc;
  shell->currentNode = reinterpret_cast<xmlNodePtr>(doc);
  shell->xpathContext = xpath;
  shell->fileName = reinterpret_cast<char *>(xmlCanonicPath(xstr(arg)));
}

void relaxngCommand(ShellContext *shell, char *arg) {
  FILE *out = shell->output;
  xmlRelaxNGParserCtxtPtr pctxt = xmlRelaxNGNewParserCtxt(arg);
  xmlRelaxNGPtr schema = nullptr;
  if (pctxt) {
    xmlRelaxNGSetParserErrors(pctxt, shellPrinter, shellPrinter, shell);
    schema = xmlRelaxNGParse(pctxt);
    xmlRelaxNGFreeParserCtxt(pctxt);
  }
  if (!schema) {
    fprintf(out, "Relax-NG schema %s failed to compile\n", arg);
    return;
  }
  xmlRelaxNGValidCtxtPtr vctxt = xmlRelaxNGNewValidCtxt(schema);
  if (vctxt) {
    xmlRelaxNGSetValidErrors(vctxt, shellPrinter, shellPrinter, shell);
    int r = xmlRelaxNGValidateDoc(vctxt, shell->document);
    const char *name = shell->fileName ? shell->fileName : "(null)";
    if (r == 0)
      fprintf(out, "%s validates\n", name);
    else if (r > 0)
      fprintf(out, "%s fails to validate\n", name);
    else
      fprintf(out, "%s validation generated an internal error\n", name);
    xmlRelaxNGFreeValidCtxt(vctxt);
  }
  xmlRelaxNGFree(schema);
}

// Writes a document with the library's file saver. Returns its result.
int saveFile(xmlDocPtr doc, const char *path) {
  return doc->type == XML_HTML_DOCUMENT_NODE ? htmlSaveFile(path, doc) : xmlSaveFile(path, doc);
}

// Writes through `write` into a whole-file save of target. Returns 0, or -1
// when any write, the close or the replacement failed.
template <typename Writer>
int writeWhole(const char *target, Writer write) {
  plat::WholeFileSave file;
  if (file.open(target) < 0) return -1;
  FILE *f = file.newStream();
  if (!f) return -1;
  bool failed = write(f) < 0 || ferror(f) != 0;
  if (fclose(f) != 0 || failed) return -1;
  return file.commit();
}

// Writes a document as a whole file where the name allows. Returns 0, or -1
// when it failed.
int saveWhole(xmlDocPtr doc, const char *target) {
  if (!savedAsNamed(target)) return saveFile(doc, target) < 0 ? -1 : 0;
  return writeWhole(target, [doc](FILE *f) {
    return doc->type == XML_HTML_DOCUMENT_NODE ? htmlDocDump(f, doc) : xmlDocDump(f, doc);
  });
}

void saveCommand(ShellContext *shell, char *arg) {
  const char *target = *arg ? arg : shell->fileName;
  if (!target) return;
  if (shell->document->type != XML_DOCUMENT_NODE && shell->document->type != XML_HTML_DOCUMENT_NODE) {
    fprintf(shell->output, "To save to subparts of a document use the 'write' command\n");
    return;
  }
  if (saveWhole(shell->document, target) < 0) fprintf(shell->output, "Failed to save to %s\n", target);
}

// Writes the current node, or the whole document when the document node is
// current. Returns 0, or -1 when it failed.
int writeNode(ShellContext *shell, xmlNodePtr node, const char *target) {
  if (isDocumentNode(node)) return saveWhole(reinterpret_cast<xmlDocPtr>(node), target);
  return writeWhole(target, [shell, node](FILE *f) {
    xmlElemDump(f, shell->document, node);
    return 0;
  });
}

void writeCommand(ShellContext *shell, char *arg) {
  if (!*arg) {
    fprintf(shell->output, "Write command requires a filename argument\n");
    return;
  }
  if (!shell->currentNode) return;
  if (writeNode(shell, shell->currentNode, arg) < 0)
    fprintf(shell->output, "Failed to write to %s\n", arg);
}

// Replaces the children of the current node by the fragment parsed in its
// context. Only elements and documents have content to replace.
void setCommand(ShellContext *shell, char *arg) {
  xmlNodePtr node = shell->currentNode;
  if (!node) {
    fprintf(shell->output, "NULL\n");
    return;
  }
  xmlNodePtr list = nullptr;
  bool container = node->type == XML_ELEMENT_NODE || isDocumentNode(node);
  if (!container ||
      xmlParseInNodeContext(node, arg, static_cast<int>(strlen(arg)), 0, &list) != 0) {
    fprintf(shell->output, "failed to parse content\n");
    return;
  }
  // Unlinking one by one keeps a document's subset pointers right when its
  // DOCTYPE goes with the old content.
  while (node->children) {
    xmlNodePtr child = node->children;
    xmlUnlinkNode(child);
    xmlFreeNode(child);
  }
  if (list) xmlAddChildList(node, list);
}

void setnsCommand(ShellContext *shell, char *arg) {
  FILE *out = shell->output;
  if (!*arg) {
    fprintf(out, "setns: prefix=[nsuri] required\n");
    return;
  }
  char copy[ARGUMENT_SIZE];
  snprintf(copy, sizeof copy, "%s", arg);
  char *item = copy;
  while (*item) {
    char *eq = item;
    while (*eq && *eq != '=' && *eq != ' ') eq++;
    if (*eq != '=') {
      fprintf(out, "setns: prefix=[nsuri] required\n");
      return;
    }
    *eq = 0;
    char *uri = eq + 1;
    char *end = strchr(uri, ' ');
    char *next = end ? end + 1 : uri + strlen(uri);
    if (end) *end = 0;
    // An empty URI removes the prefix's binding; one that has none is
    // already as asked.
    bool unbound = !*uri && *item && !xmlXPathNsLookup(shell->xpathContext, xstr(item));
    if (!unbound &&
        xmlXPathRegisterNs(shell->xpathContext, xstr(item), *uri ? xstr(uri) : nullptr) != 0) {
      fprintf(out, "Error: unable to register NS with prefix=\"%s\" and href=\"%s\"\n", item, uri);
      return;
    }
    item = next;
  }
}

void setrootnsCommand(ShellContext *shell, char *) {
  xmlNodePtr root = xmlDocGetRootElement(shell->document);
  if (!root || root->type != XML_ELEMENT_NODE) return;
  for (xmlNsPtr ns = root->nsDef; ns; ns = ns->next)
    xmlXPathRegisterNs(shell->xpathContext, ns->prefix ? ns->prefix : xstr("defaultns"), ns->href);
}

void baseCommand(ShellContext *shell, char *) {
  xmlNodePtr node = shell->currentNode;
  if (!node) {
    fprintf(shell->output, "NULL\n");
    return;
  }
  xmlChar *base = xmlNodeGetBase(node->doc, node);
  if (base) {
    fprintf(shell->output, "%s\n", str(base));
    xmlFree(base);
  } else {
    fprintf(shell->output, " No base found !!!\n");
  }
}

// Runs one path command: on the current node without an argument, on the
// nodes the argument selects otherwise.
void pathCommand(ShellContext *shell, NodeCommand cmd, char *arg) {
  xmlNodePtr node = shell->currentNode;
  FILE *out = shell->output;
  if (*arg) {
    size_t len = strlen(arg);
    if (cmd == NodeCommand::Cd && len > 1 && arg[len - 1] == '/') arg[len - 1] = 0;
    evaluatePath(shell, cmd, arg);
    return;
  }
  switch (cmd) {
    case NodeCommand::Du: showStructure(shell, node); return;
    case NodeCommand::Ls: listNode(shell, node); return;
    case NodeCommand::Dir:
      if (node)
        dirNode(shell, node);
      else
        fprintf(out, "NULL\n");
      return;
    case NodeCommand::Whereis:
      if (node) printPath(shell, node);
      return;
    case NodeCommand::Cd: shell->currentNode = reinterpret_cast<xmlNodePtr>(shell->document); return;
    case NodeCommand::Cat:
      if (!node) {
        fprintf(out, "NULL\n");
        return;
      }
      dumpNode(shell, node);
      fprintf(out, "\n");
      return;
  }
}

// The commands without a function of their own above.
void helpCommand(ShellContext *shell, char *) {
  for (const char *line : helpLines) fprintf(shell->output, "\t%s\n", line);
}
void duCommand(ShellContext *shell, char *arg) { pathCommand(shell, NodeCommand::Du, arg); }
void lsCommand(ShellContext *shell, char *arg) { pathCommand(shell, NodeCommand::Ls, arg); }
void dirCommand(ShellContext *shell, char *arg) { pathCommand(shell, NodeCommand::Dir, arg); }
void whereisCommand(ShellContext *shell, char *arg) { pathCommand(shell, NodeCommand::Whereis, arg); }
void cdCommand(ShellContext *shell, char *arg) { pathCommand(shell, NodeCommand::Cd, arg); }
void catCommand(ShellContext *shell, char *arg) { pathCommand(shell, NodeCommand::Cat, arg); }
void grepCommand(ShellContext *shell, char *arg) { grepFrom(shell, arg, shell->currentNode); }
void pwdCommand(ShellContext *shell, char *) {
  if (shell->currentNode) printPath(shell, shell->currentNode);
}
void setbaseCommand(ShellContext *shell, char *arg) {
  if (shell->currentNode) xmlNodeSetBase(shell->currentNode, xstr(arg));
}

// What a command does with the text after its word.
enum class ShellArg {
  none,  // takes nothing; any text is ignored
  text,  // the text as it stands, possibly empty
  path,  // an XPath selecting the nodes to work on; none: the current node
};

struct ShellCommand {
  const char *name;
  ShellArg arg;
  void (*handler)(ShellContext *shell, char *arg);  // none: the word ends the shell
};

constexpr ShellCommand shellCommands[] = {
    {"exit",      ShellArg::none, nullptr},
    {"quit",      ShellArg::none, nullptr},
    {"bye",       ShellArg::none, nullptr},
    {"du",        ShellArg::path, duCommand},
    {"ls",        ShellArg::path, lsCommand},
    {"dir",       ShellArg::path, dirCommand},
    {"whereis",   ShellArg::path, whereisCommand},
    {"cd",        ShellArg::path, cdCommand},
    {"cat",       ShellArg::path, catCommand},
    {"help",      ShellArg::none, helpCommand},
    {"validate",  ShellArg::text, validateCommand},
    {"load",      ShellArg::text, loadCommand},
    {"relaxng",   ShellArg::text, relaxngCommand},
    {"save",      ShellArg::text, saveCommand},
    {"write",     ShellArg::text, writeCommand},
    {"grep",      ShellArg::text, grepCommand},
    {"pwd",       ShellArg::none, pwdCommand},
    {"base",      ShellArg::none, baseCommand},
    {"set",       ShellArg::text, setCommand},
    {"setns",     ShellArg::text, setnsCommand},
    {"setrootns", ShellArg::none, setrootnsCommand},
    {"setbase",   ShellArg::text, setbaseCommand},
};

// Runs one command. Returns 1 when the shell must end, else 0.
int runCommand(ShellContext *shell, const char *command, char *arg) {
  for (const ShellCommand &row : shellCommands) {
    if (strcmp(command, row.name) != 0) continue;
    if (!row.handler) return 1;
    char nothing[1] = "";
    switch (row.arg) {
      case ShellArg::none: row.handler(shell, nothing); break;
      case ShellArg::text:
      case ShellArg::path: row.handler(shell, arg); break;
    }
    return 0;
  }
  fprintf(shell->output, "Unknown command %s\n", command);
  return 0;
}

// The prompt names the current node; it always goes to standard output.
void showPrompt(ShellContext *shell) {
  char prompt[LINE_SIZE];
  xmlNodePtr node = shell->currentNode;
  if (node == reinterpret_cast<xmlNodePtr>(shell->document))
    snprintf(prompt, sizeof prompt, "%s > ", "/");
  else if (!node || !node->name)
    snprintf(prompt, sizeof prompt, "? > ");
  else if (node->type != XML_NAMESPACE_DECL && node->ns && node->ns->prefix)
    snprintf(prompt, sizeof prompt, "%s:%s > ", str(node->ns->prefix), str(node->name));
  else
    snprintf(prompt, sizeof prompt, "%s > ", str(node->name));
  fputs(prompt, stdout);
  fflush(stdout);
}

enum class LineRead { Ok, TooLong, WithNul, End };

// Reads one line of at most LINE_SIZE - 1 characters into buf, without its
// line end ("\n" or "\r\n"); the last line may have none. A longer line, or
// one holding a NUL byte (which would end its text early unseen), is read to
// its end and refused.
LineRead readLine(char *buf) {
  int n = 0;
  bool any = false, tooLong = false, nul = false;
  for (int c; (c = getchar()) != EOF;) {
    any = true;
    if (c == '\n') break;
    if (c == '\r') {
      int next = getchar();
      if (next == '\n') break;
      if (next != EOF) ungetc(next, stdin);
    }
    if (c == 0) nul = true;
    if (n < LINE_SIZE - 1)
      buf[n++] = static_cast<char>(c);
    else
      tooLong = true;
  }
  buf[n] = 0;
  if (!any) return LineRead::End;
  if (tooLong) return LineRead::TooLong;
  return nul ? LineRead::WithNul : LineRead::Ok;
}

// Splits a line into its command word and argument and runs it. Returns 1
// when the shell must end.
int runLine(ShellContext *shell, const char *line) {
  const char *p = line;
  while (*p == ' ' || *p == '\t') p++;
  char command[COMMAND_SIZE];
  int n = 0;
  while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && n < COMMAND_SIZE - 1)
    command[n++] = *p++;
  command[n] = 0;
  if (n == 0) return 0;
  while (*p == ' ' || *p == '\t') p++;
  size_t argLen = strcspn(p, "\r\n");
  if (argLen > ARGUMENT_SIZE - 1) {
    fprintf(shell->output, "Argument longer than %d characters: command ignored\n",
            ARGUMENT_SIZE - 1);
    return 0;
  }
  char arg[ARGUMENT_SIZE];
  memcpy(arg, p, argLen);
  arg[argLen] = 0;
  return runCommand(shell, command, arg);
}

void freeShell(ShellContext *shell) {
  if (shell->xpathContext) xmlXPathFreeContext(shell->xpathContext);
  if (shell->loaded) xmlFreeDoc(shell->document);
  xmlFree(shell->fileName);
  xmlFree(shell);
}

}  // namespace

void runShell(xmlDocPtr doc, const char *fileName, FILE *output) {
  if (!doc || !fileName) return;
  auto *shell = static_cast<ShellContext *>(xmlMalloc(sizeof(ShellContext)));
  if (!shell) return;
  memset(shell, 0, sizeof *shell);
  shell->output = output ? output : stdout;
  shell->document = doc;
  shell->currentNode = reinterpret_cast<xmlNodePtr>(doc);
  shell->fileName = reinterpret_cast<char *>(xmlStrdup(xstr(fileName)));
  shell->xpathContext = xmlXPathNewContext(doc);
  if (!shell->fileName || !shell->xpathContext) {
    freeShell(shell);
    return;
  }
  char buf[LINE_SIZE];
  for (;;) {
    showPrompt(shell);
    LineRead got = readLine(buf);
    if (got == LineRead::End) break;
    if (got == LineRead::TooLong) {
      fprintf(shell->output, "Line longer than %d characters: command ignored\n", LINE_SIZE - 1);
      continue;
    }
    if (got == LineRead::WithNul) {
      fprintf(shell->output, "Line with a NUL character: command ignored\n");
      continue;
    }
    char *line = reinterpret_cast<char *>(xmlStrdup(xstr(buf)));
    if (!line) break;
    int done = runLine(shell, line);
    xmlFree(line);
    if (done) break;
  }
  freeShell(shell);
}
