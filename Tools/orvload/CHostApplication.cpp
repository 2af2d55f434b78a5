#include "CHostApplication.h"

#include "CHostAttributeList.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstattributes.h"

namespace orvload {

using namespace Steinberg;

tresult PLUGIN_API CHostApplication::getName(Vst::String128 name) {
  UString(name, 128).fromAscii("orvload");
  return kResultOk;
}

tresult PLUGIN_API CHostApplication::createInstance(TUID cid, TUID iid, void** obj) {
  *obj = nullptr;
  if (FUnknownPrivate::iidEqual(cid, Vst::IAttributeList::iid) && FUnknownPrivate::iidEqual(iid, Vst::IAttributeList::iid)) {
    *obj = static_cast<Vst::IAttributeList*>(CHostAttributeList::make());
    return kResultOk;
  }
  return kResultFalse;
}

} // namespace orvload
