#include "CRenderer.h"

#include <algorithm>
#include <cmath>

#include "CComponentHandler.h"
#include "CHostApplication.h"
#include "CPluginInstance.h"
#include "CWavFile.h"
#include "ParameterText.h"

namespace orvload {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The parameter whose flags hold flag, or false.
bool findFlagged(IEditController* c, int32 flag, ParameterInfo& found) {
  for (int32 i = 0; i < c->getParameterCount(); ++i) {
    ParameterInfo info{};
    if (c->getParameterInfo(i, info) == kResultTrue && (info.flags & flag) != 0) {
      found = info;
      return true;
    }
  }
  return false;
}

std::string choosePreset(CPluginInstance& plugin, const std::string& name) {
  ParameterInfo program{};
  if (!findFlagged(plugin.controller, ParameterInfo::kIsProgramChange, program))
    return "the plug-in has no program list";
  const int32 steps = std::max(program.stepCount, 0);
  std::string names;
  for (int32 s = 0; s <= steps; ++s) {
    const ParamValue v = steps == 0 ? 0.0 : double(s) / steps;
    String128 text{};
    if (plugin.controller->getParamStringByValue(program.id, v, text) != kResultTrue)
      continue;
    if (ascii(text) == name) {
      plugin.controller->setParamNormalized(program.id, v);
      return "";
    }
    names += (names.empty() ? "\"" : ", \"") + ascii(text) + "\"";
  }
  return "no preset named \"" + name + "\"; the presets are " + names;
}

std::string setParameter(CPluginInstance& plugin, const std::string& title, const std::string& text) {
  std::string error;
  ParamID id = 0;
  ParamValue value = 0;
  if (!setParameterByText(plugin.controller, title, text, error, &id, &value))
    return error;
  plugin.changes.add(id, 0, value);
  return "";
}

} // namespace

int64_t CRenderer::tailFrames(uint32_t reported, int rate) noexcept {
  const int64_t most = std::llround(kMaxTailSeconds * rate);
  return reported == kInfiniteTail ? most : std::min<int64_t>(reported, most);
}

std::string CRenderer::render(const COptions& o, std::string& report) {
  CWavFile in;
  if (std::string why = in.read(o.input); !why.empty())
    return why;
  if (in.channels > 2)
    return o.input + " has " + std::to_string(in.channels) + " channels; only mono and stereo files are rendered";
  if (o.block < 1 || o.block > 65536)
    return "the block size must be 1 to 65536";
  if (!(o.prerollSeconds >= 0.0 && o.prerollSeconds <= 60.0))
    return "the pre-roll must be 0 to 60 seconds";
  if (!(o.tailSeconds <= 120.0))
    return "the tail must be at most 120 seconds";

  CHostApplication host;
  CComponentHandler handler;
  CPluginInstance plugin(module.factory(), host, handler);
  std::string error;
  if (!plugin.create(error))
    return error;
  // The file's channels on the main input, stereo out.
  SpeakerArrangement ins[1] = {in.channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo};
  SpeakerArrangement outs[1] = {SpeakerArr::kStereo};
  if (plugin.busCount(kInput) == 1 && plugin.busCount(kOutput) == 1)
    plugin.processor->setBusArrangements(ins, 1, outs, 1);
  if (plugin.processor->canProcessSampleSize(o.use64 ? kSample64 : kSample32) != kResultTrue)
    return o.use64 ? "the plug-in cannot process 64-bit samples" : "the plug-in cannot process 32-bit samples";
  if (plugin.setup(double(in.rate), o.block, o.use64 ? kSample64 : kSample32, kOffline) != kResultOk)
    return "setupProcessing refused " + std::to_string(in.rate) + " Hz";
  if (!o.preset.empty())
    if (std::string why = choosePreset(plugin, o.preset); !why.empty())
      return why;
  for (const auto& [title, text] : o.params)
    if (std::string why = setParameter(plugin, title, text); !why.empty())
      return why;
  plugin.context.tempo = o.tempo;
  if (!o.tempoValid)
    plugin.context.state &= ~uint32(ProcessContext::kTempoValid);
  if (plugin.start() != kResultOk)
    return "the plug-in did not start";

  // The parameters reach the processor first (a flush without buses); a
  // latency they change is then what getLatencySamples reports.
  if (plugin.process(0, false) != kResultOk)
    return "the plug-in refused a parameter flush";
  // Silence first (its output dropped), as a host that runs while stopped
  // plays it; a plug-in that smooths changes while it plays may take values
  // set before it plays at once, or let them settle here.
  plugin.clearInputs();
  const int64_t preroll = std::llround(o.prerollSeconds * in.rate);
  for (int64_t at = 0; at < preroll; at += o.block)
    if (plugin.process(int32(std::min<int64_t>(o.block, preroll - at))) != kResultOk)
      return "process failed in the pre-roll";
  plugin.context.projectTimeSamples = 0;
  plugin.context.projectTimeMusic = 0;
  const int32 latency = int32(plugin.processor->getLatencySamples());
  // The tail of the settings now in force, once they reached the processor.
  const int64_t tail = o.tailSeconds >= 0.0 ? int64_t(std::llround(o.tailSeconds * in.rate))
                                            : tailFrames(plugin.processor->getTailSamples(), in.rate);
  const int64_t frames = in.frames() + tail;
  const int32 inChannels = plugin.busCount(kInput) > 0 ? plugin.channels(kInput, 0) : 0;
  const int32 outChannels = plugin.busCount(kOutput) > 0 ? plugin.channels(kOutput, 0) : 0;
  if (outChannels == 0)
    return "the plug-in has no output";
  CWavFile out;
  out.channels = outChannels;
  out.rate = in.rate;
  out.samples.reserve(size_t(frames) * size_t(outChannels));
  for (int64_t at = 0; at < frames + latency; at += o.block) {
    const int32 n = int32(std::min<int64_t>(o.block, frames + latency - at));
    for (int32 c = 0; c < inChannels; ++c)
      for (int32 i = 0; i < n; ++i) {
        const int64_t frame = at + i;
        const double x = frame < in.frames() && c < in.channels
                             ? in.at(frame, int(c))
                             : 0.0;
        if (o.use64)
          plugin.in64(0, c)[i] = x;
        else
          plugin.in32(0, c)[i] = float(x);
      }
    if (plugin.process(n) != kResultOk)
      return "process failed at frame " + std::to_string(at);
    for (int32 i = 0; i < n; ++i)
      if (at + i >= latency)
        for (int32 c = 0; c < outChannels; ++c)
          out.samples.push_back(o.use64 ? plugin.out64(0, c)[i] : double(plugin.out32(0, c)[i]));
  }
  plugin.stop();
  const uint32 left = plugin.destroy();

  if (std::string why = out.write(o.output, o.use64); !why.empty())
    return why;
  report = "rendered " + std::to_string(frames) + " frames (" + std::to_string(outChannels) + " channels, " +
           std::to_string(in.rate) + " Hz, " + (o.use64 ? "64" : "32") + "-bit, blocks of " +
           std::to_string(o.block) + ", latency " + std::to_string(latency) + ", tail " + std::to_string(tail) +
           (o.tailSeconds >= 0.0 ? "" : " (the plug-in's, at most 30 s)") + ") to " + o.output;
  if (left != 0)
    return "the plug-in kept " + std::to_string(left) + " references";
  return "";
}

} // namespace orvload
