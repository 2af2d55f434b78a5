#pragma once

#include "Core/CMap.h"
#include "Core/CString.h"

namespace orv {

// Fills map (emptied first) from "key=value;key=value". Empty entries are
// skipped; a key without '=' gets the empty value; text after a second '='
// is ignored; a later key wins. Null text leaves the map empty.
void parseKeyValueList(CMap<CString, CString>& map, const char* text);

} // namespace orv
