/* The iconv interface on Windows, where the toolchain has none: a small
   converter over the system's code pages (platform/win32/iconv.cpp).  Only
   what libxml2 asks of it: conversion between UTF-8 and one other encoding,
   named as iconv names them. */
#ifndef TOLVANE_ICONV_H
#define TOLVANE_ICONV_H
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *iconv_t;

iconv_t iconv_open(const char *tocode, const char *fromcode);
size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft);
int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif
#endif
