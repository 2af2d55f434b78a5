#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::art {

class CArtCanvas;

// One image set being drawn: its layers are written as PNG files into the
// set's folder as they are added, its images and ranges are kept, and
// finish() writes set.txt last (through a temporary file), so that a set that
// fails on the way has no set.txt.
class CArtSet {
public:
  struct CLayer {
    CArtCanvas* canvas;
    int32_t slot = 0;
    int32_t sample = -1;
    bool colour = false;
  };

  CArtSet(std::string name, std::string folder);

  const std::string& name() const noexcept { return mName; }
  int32_t imageCount() const noexcept { return int32_t(mImages.size()); }

  // Adds the next image with its layers (bottom first); returns its index,
  // or -1 when a PNG cannot be written (error() says why).
  int32_t addImage(const std::vector<CLayer>& layers);
  // Writes a picture beside the set that is none of its images (for a
  // build step other than the packer); false (and error()) on failure.
  bool addLoosePicture(const std::string& file, CArtCanvas& canvas);
  // Names the images first to last.
  void addRange(const std::string& name, int32_t first, int32_t last);

  bool failed() const noexcept { return !mError.empty(); }
  const std::string& error() const noexcept { return mError; }
  // Writes set.txt; false (and error()) on failure.
  bool finish();

private:
  std::string mName;
  std::string mFolder;
  std::vector<std::string> mImages; // each image's layer fields
  std::vector<std::string> mRanges;
  std::string mError;
};

} // namespace orv::art
