#pragma once

#include "Audio/CAudioParamInfo.h"
#include "Core/CClassInfo.h"
#include "Core/CObject.h"

namespace orv {

class CError;

// Tag "audio:param": the definition of one parameter in a data set. Its init
// reads every attribute once and builds the parameter information, which is
// read-only afterwards and shared by every instance's parameter of this name.
class CAudioParamDef : public CObject {
public:
  CAudioParamDef() noexcept = default;
  ~CAudioParamDef() override;

  static CObject* create() { return new CAudioParamDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // Reads the attributes into the information; the first failure ends it
  // and leaves what was filled before.
  [[nodiscard]] CError* init() override;

  const CAudioParamInfo& getInfo() const noexcept { return info; }

private:
  // Fills switchValues and switchNames; a piece that is no number drops them all.
  void readSwitches();

  CAudioParamInfo info;
};

} // namespace orv
