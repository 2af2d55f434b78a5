#include "Core/CProductIdentity.h"

#include <initializer_list>

namespace orv {

namespace {
constinit CProductIdentity gIdentity;

bool isGiven(const char* text) noexcept { return text != nullptr && text[0] != 0; }
} // namespace

bool CProductIdentity::isComplete() const noexcept {
  return isGiven(maker) && isGiven(category) && isGiven(product) && isGiven(bundleId);
}

void CProductIdentity::set(const CProductIdentity& identity) noexcept {
  gIdentity = identity;
  for (const char** text : {&gIdentity.maker, &gIdentity.category, &gIdentity.product, &gIdentity.bundleId})
    if (*text == nullptr)
      *text = "";
}

const CProductIdentity& CProductIdentity::get() noexcept { return gIdentity; }

} // namespace orv
