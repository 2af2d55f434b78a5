#include "CArtSet.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CArtCanvas.h"

namespace orv::art {

CArtSet::CArtSet(std::string name, std::string folder) : mName(std::move(name)), mFolder(std::move(folder)) {}

int32_t CArtSet::addImage(const std::vector<CLayer>& layers) {
  if (failed())
    return -1;
  const int32_t index = imageCount();
  std::string fields;
  for (size_t l = 0; l < layers.size(); ++l) {
    char file[32];
    std::snprintf(file, sizeof file, "%04d-%zu.png", index, l);
    if (!layers[l].canvas->writePng(mFolder + file, layers[l].colour, mError))
      return -1;
    fields += " " + std::string(file) + " " + std::to_string(layers[l].slot) + " " +
              std::to_string(layers[l].sample) + (CArtCanvas::scale() == 1.0 ? " 1.0" : " 2.0");
  }
  mImages.push_back(fields);
  return index;
}

bool CArtSet::addLoosePicture(const std::string& file, CArtCanvas& canvas) {
  return !failed() && canvas.writePng(mFolder + file, false, mError);
}

void CArtSet::addRange(const std::string& name, int32_t first, int32_t last) {
  mRanges.push_back(name + " " + std::to_string(first) + " " + std::to_string(last));
}

bool CArtSet::finish() {
  if (failed())
    return false;
  std::string text = "# The image set \"" + mName + "\", drawn by orvart at scale " +
                     (CArtCanvas::scale() == 1.0 ? "1" : "2") + ".\n";
  for (const std::string& image : mImages)
    text += "image" + image + "\n";
  for (const std::string& range : mRanges)
    text += "range " + range + "\n";
  const std::string path = mFolder + "set.txt", temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  bool ok = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file != nullptr)
    ok = std::fclose(file) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    mError = path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

} // namespace orv::art
