#pragma once
// The table of distinct texts lives with the grids in platform/; the lists here include it by
// its former name.
#include "platform/text_table.h"
