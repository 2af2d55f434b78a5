#include "TandemEcho/Module/ModuleQuery.h"

#include <cstring>
#include <string>

#include "Core/CApplication.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CGlobalSeed.h"
#include "Core/CObject.h"
#include "Core/CUTF8String.h"

namespace orv {
namespace {

void describe(const CObject* object, int depth, std::string& out) {
  for (int32_t i = 0; i < object->getChildCount(); ++i) {
    const CObject* child = object->getChild(i);
    out.append(size_t(depth) * 2, ' ');
    out += CUTF8String(child->getTag()).data();
    out += ' ';
    out += CUTF8String(child->getShortName()).data();
    out += '\n';
    describe(child, depth + 1, out);
  }
}

} // namespace
} // namespace orv

extern "C" int orvModuleQuery(const char* what, char* out, int capacity) {
  using namespace orv;
  if (what == nullptr)
    return -1;
  std::string answer;
  if (std::strcmp(what, "application") == 0)
    answer.push_back(CApplication::get() != nullptr ? '1' : '0');
  else if (std::strcmp(what, "tag-count") == 0)
    answer = std::to_string(CCreatorRegistry::instance().count());
  else if (std::strcmp(what, "seed") == 0)
    answer = std::to_string(nextGlobalSeed());
  else if (std::strcmp(what, "shared-tree") == 0) {
    if (const CObject* root = CObject::getSharedRoot())
      describe(root, 0, answer);
  } else
    return -1;
  if (out != nullptr && capacity > 0) {
    const size_t n = answer.size() < size_t(capacity) ? answer.size() : size_t(capacity) - 1;
    std::memcpy(out, answer.data(), n);
    out[n] = '\0';
  }
  return int(answer.size());
}
