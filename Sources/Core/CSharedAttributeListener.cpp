#include "Core/CSharedAttributeListener.h"

#include "Core/CSharedAttribute.h"

namespace orv {

CSharedAttributeListener::~CSharedAttributeListener() {
  setNotifier(nullptr);
}

void CSharedAttributeListener::update(const CUpdateRecord* record) {
  (void)record;
  if (CSharedAttribute* attribute = owner())
    attribute->postUpdate();
}

} // namespace orv
