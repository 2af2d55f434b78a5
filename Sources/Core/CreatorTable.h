#pragma once

namespace orv {

class CClassInfo;
class CObject;

// One row of a static creator table; a table ends with a row whose create is
// null. create returns a new pool-allocated object; registerEvents fills the
// tag's class record, starting with its base class's registration.
struct CreatorTable {
  const char* tag;
  CObject* (*create)();
  void (*registerEvents)(CClassInfo* info);
};

} // namespace orv
