#pragma once

#include <deque>
#include <string>

#include "Core/CString.h"

namespace orv {
class CError;
}

namespace orv::tool {

// The image sets (".is") and fonts (".fnt") of a folder as resources, under
// the names data sets use ("../../../Gfx/Imagesets/NAME.is",
// "../../../Gfx/Fonts/NAME.fnt"). The resource registry keeps pointers into
// the bytes and names, which live as long as this object.
class CFolderResources {
public:
  [[nodiscard]] CError* add(const CString& folder);

private:
  static bool endsWith(const std::string& text, const std::string& tail);

  std::deque<std::string> blobs;
  std::deque<std::string> names;
};

} // namespace orv::tool
