#include "ai/leaf_table.h"

LeafTable leafTable;
