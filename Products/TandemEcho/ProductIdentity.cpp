#include "TandemEcho/ProductIdentity.h"

namespace orv {

const CProductIdentity& getProductIdentity() {
  static const CProductIdentity identity = [] {
    CProductIdentity made;
    made.maker = "Orvalis";
    made.category = "Audio Plug-Ins";
    made.product = "Tandem Echo";
    made.bundleId = "com.orvalis.vst3.TandemEcho";
    return made;
  }();
  return identity;
}

} // namespace orv
