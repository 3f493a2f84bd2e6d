/* Wine's LGPL pktdef.h (see wintab.h beside this file). */
#include "wine-pktdef.h"
