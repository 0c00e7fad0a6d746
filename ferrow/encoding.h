// Windows code pages as extra encodings (-w), over the platform's code-page
// service.
#pragma once
#include <expat.h>

#include "codepage.h"

// The parser's unknown-encoding handler.
int XMLCALL code_page_encoding(void *data, const XML_Char *name, XML_Encoding *info);
// Fills the byte table of a code page.  Returns 1, or 0 when it is declined.
int code_page_table(const plat::CodePage &page, int map[256]);
