/* The Wintab interface of Wine's LGPL headers (wine-wintab.h, see COPYING.LIB), for the Windows platform plugin of
 * Qt, whose own copy Debian's source leaves out. Supplies the two Wine-only naming macros and Wacom's API. */
#ifndef VELBROOK_WINTAB_H
#define VELBROOK_WINTAB_H

#include <windows.h>

#ifndef DECL_WINELIB_TYPE_AW
#ifdef UNICODE
#define DECL_WINELIB_TYPE_AW(type) typedef type##W type;
#define WINELIB_NAME_AW(name) name##W
#else
#define DECL_WINELIB_TYPE_AW(type) typedef type##A type;
#define WINELIB_NAME_AW(name) name##A
#endif
#endif

#include "wine-wintab.h"

#ifndef API
#define API WINAPI
#endif

#endif
