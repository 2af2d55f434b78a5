// The module's static initialiser: loading TandemEcho.so starts the library
// with the product's identity, creator tables and embedded resources.

#include "Audio/CAudioVizSlotManager.h"
#include "Audio/CAudioWrapper.h"
#include "Audio/VST/CAudioWrapperVST3.h"
#include "Core/CApplication.h"
#include "Core/EmbeddedResourceRow.h"
#include "Platform/CDisplay.h"
#include "Platform/CXcbDisplay.h"
#include "TandemEcho/CAudioWrapperVST3Editor.h"
#include "TandemEcho/CEchoTail.h"
#include "TandemEcho/CreatorTables.h"
#include "TandemEcho/ProductIdentity.h"

namespace orv {
namespace {

// The product's hooks into every plug-in instance: nothing to add.
CError* onAudioWrapperCreate(CAudioWrapper&) {
  return nullptr;
}

void onAudioWrapperDestroy(CAudioWrapper&) {}

class CModuleStart {
public:
  CModuleStart() noexcept {
    // The process-wide visualisation slot state exists before the
    // application, so it is destroyed after it.
    (void)CAudioVizSlotManager::getShared();
    CAudioWrapper::setProductHooks(&onAudioWrapperCreate, &onAudioWrapperDestroy);
    vst::CAudioWrapperVST3::setTailHook(&CEchoTail::seconds);
    // In a host the editor lives on the X server (the connection opens when
    // an editor needs it).
    CAudioWrapperVST3Editor::registerFactory();
    plat::CDisplay::setCurrent(&plat::CXcbDisplay::instance());
    CApplication::startModule(getProductIdentity(), getCreatorTables(), EmbeddedResourceTable);
  }
};

CModuleStart gModuleStart;

} // namespace
} // namespace orv
