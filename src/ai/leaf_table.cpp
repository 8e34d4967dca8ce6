// The program's leaf table, all zero until the first search.
#include "ai/leaf_table.h"

LeafTable leafTable;
