// A library source that reaches into a product.

#include "Example/Tables.h"

int user() { return 0; }
