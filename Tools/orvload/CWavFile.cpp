#include "CWavFile.h"

#include <sndfile.h>

#include <memory>

namespace orvload {

namespace {

struct CSoundFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using CSoundFile = std::unique_ptr<SNDFILE, CSoundFileCloser>;

} // namespace

std::string CWavFile::read(const std::string& path) {
  SF_INFO info{};
  CSoundFile file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file)
    return "cannot read " + path + ": " + sf_strerror(nullptr);
  if (info.channels < 1 || info.frames < 0)
    return path + " holds no sound";
  samples.assign(size_t(info.frames) * size_t(info.channels), 0.0);
  if (sf_readf_double(file.get(), samples.data(), info.frames) != info.frames)
    return "cannot read the frames of " + path;
  channels = info.channels;
  rate = info.samplerate;
  return "";
}

std::string CWavFile::write(const std::string& path, bool use64) const {
  if (channels < 1 || rate < 1)
    return "no channels or no rate to write " + path;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | (use64 ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT);
  CSoundFile file(sf_open(path.c_str(), SFM_WRITE, &info));
  if (!file)
    return "cannot write " + path + ": " + sf_strerror(nullptr);
  if (sf_writef_double(file.get(), samples.data(), frames()) != frames())
    return "cannot write the frames of " + path;
  return "";
}

} // namespace orvload
