// The host's channel context handed to the product's VST3 instance through
// IInfoListener::setChannelContextInfos: the track name as any UTF-16 units
// (lone and paired surrogates, with or without its terminating zero, cut to
// any length), with or without its key, or no list at all: each call is
// taken.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "VST3FuzzSupport.h"
#include "VST3HostObjects.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"

using namespace orv;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

using orv::fuzz::check;
using orv::fuzz::CFuzzBytes;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024)
    return 0;
  fuzz::CVST3Instance& instance = fuzz::CVST3Instance::get();
  ChannelContext::IInfoListener* listener = nullptr;
  check(instance.component->queryInterface(ChannelContext::IInfoListener::iid,
                                           reinterpret_cast<void**>(&listener)) == kResultOk,
        "the instance is no channel-context listener");
  CFuzzBytes in(data, size);
  const uint8_t how = in.take<uint8_t>();
  fuzz::CFuzzAttributes list;
  if ((how & 0x01) == 0)
    list.keys.push_back(ChannelContext::kChannelNameKey);
  list.keys.push_back(ChannelContext::kChannelColorKey);
  list.integer = in.take<int64>();
  while (!in.empty())
    list.text.push_back(char16_t(in.take<uint16_t>()));
  check(listener->setChannelContextInfos((how & 0x02) != 0 ? nullptr : &list) == kResultOk,
        "the channel context was refused");
  check(listener->setChannelContextInfos(&list) == kResultOk, "the channel context was refused");
  listener->release();
  return 0;
}
