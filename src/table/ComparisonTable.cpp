#include "ComparisonTable.h"
