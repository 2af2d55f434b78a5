// The information record reader over arbitrary bytes. Byte 0 bit 0 picks a
// stream without position; the rest is the record. Converters c1 (real),
// c2 (gain) and c3 (text) exist under shared::paramcvt.
// A failed load leaves the target as it was; a record that loads saves and
// loads again to the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Audio/CAudioParamDefValues.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/Converters/CAudioParamConverterGain.h"
#include "Audio/Converters/CAudioParamConverterReal.h"
#include "Audio/Converters/CAudioParamConverterText.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CObject.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/CreatorTable.h"
#include "FuzzSupport.h"

using namespace orv;

namespace {

using orv::fuzz::check;
using orv::fuzz::CPlainReader;

const CreatorTable kTable[] = {
    {"core:object", &CObject::create, &CObject::registerEvents},
    {"audio:cvt-real", &CAudioParamConverterReal::create, &CAudioParamConverterReal::registerEvents},
    {"audio:cvt-gain", &CAudioParamConverterGain::create, &CAudioParamConverterGain::registerEvents},
    {"audio:cvt-text", &CAudioParamConverterText::create, &CAudioParamConverterText::registerEvents},
    {nullptr, nullptr, nullptr},
};

CObject* sRoot = nullptr;

void dropTree() {
  CObject::setSharedRoot(nullptr);
  sRoot->destroy();
}

void makeTree() {
  if (sRoot != nullptr)
    return;
  check(CObject::registerCreators(kTable) == nullptr, "creators");
  CObject* root = sRoot = CObject::create();
  root->initRoot(nullptr);
  CObject::setSharedRoot(root);
  std::atexit(dropTree);
  CObject* node = nullptr;
  check(root->addChild(node, CString("core:object"), CString("paramcvt"), false) == nullptr, "paramcvt");
  const char* tags[] = {"audio:cvt-real", "audio:cvt-gain", "audio:cvt-text"};
  const char* names[] = {"c1", "c2", "c3"};
  for (int i = 0; i < 3; ++i) {
    CObject* child = nullptr;
    check(node->addChild(child, CString(tags[i]), CString(names[i]), false) == nullptr, "converter");
    check(child->init() == nullptr && child->postInit() == nullptr && child->initChilds() == nullptr, "init");
  }
}

CByteArray saved(const CAudioParamInfo& info) {
  CWriteSeqBuffer out;
  check(info.save(out) == nullptr, "save failed");
  CByteArray a;
  out.getData(a);
  return a;
}

bool sameBytes(const CByteArray& a, const CByteArray& b) {
  return a.length() == b.length() && (a.length() == 0 || std::memcmp(a.data(), b.data(), size_t(a.length())) == 0);
}

// A target with content of its own.
void prepare(CAudioParamInfo& info) {
  info.setFormat({1, 0, false, false});
  info.visualName = "before";
  info.converterNames.add("shared::paramcvt.c1");
  check(info.parseConverterNames() == nullptr, "prepare converters");
  check(info.parseMinMaxValues("-10", "10") == nullptr, "prepare range");
  info.stateNames.add("s");
  info.stateShortNames.add("s");
  check(CAudioParamDefValues::parseDefValues(info.defaultStorage, "1,2;3", info) == nullptr, "prepare defaults");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20))
    return 0;
  makeTree();
  const uint8_t* record = data + 1;
  const int32_t recordSize = int32_t(size - 1);
  CMemoryReader positioned(record, recordSize);
  CPlainReader unpositioned(record, recordSize);
  CInputStream& in = (data[0] & 1) ? static_cast<CInputStream&>(unpositioned) : positioned;

  CAudioParamInfo info;
  prepare(info);
  const CByteArray before = saved(info);
  if (CError* err = info.load(in)) {
    CError::release(err);
    check(sameBytes(saved(info), before) && info.converters.count() == 1, "failed load changed the information");
    COwnedPtr<CAudioParamInfo> owned = makeOwned<CAudioParamInfo>();
    CMemoryReader again(record, recordSize);
    CError* ownedErr = CAudioParamInfo::loadOwned(owned, again);
    check(ownedErr != nullptr && owned == nullptr, "loadOwned kept a failed information");
    CError::release(ownedErr);
    return 0;
  }
  check(info.converters.count() == info.converterNames.count(), "unresolved converter");
  check(info.stateNames.count() == info.stateShortNames.count(), "state lists differ");
  (void)CAudioParamInfo::getElementText(&info, info.defaultStorage, 0);
  const CByteArray record2 = saved(info);
  COwnedPtr<CAudioParamInfo> back;
  CMemoryReader r(record2.data(), record2.length());
  CError* err = CAudioParamInfo::loadOwned(back, r);
  check(err == nullptr && back != nullptr, "saved information did not load");
  check(sameBytes(saved(*back), record2), "information changed in a round trip");
  return 0;
}
