// orvtool is DIR OUT | orvtool is IN.is OUT
//
// Packs an image set from DIR/set.txt and the PNG files it names. set.txt
// holds one record a line ('#' starts a comment):
//   range NAME FIRST LAST
//   image FILE SLOT SAMPLE SCALE [FILE SLOT SAMPLE SCALE]...
// Each "image" line is the next image; each group of four its next layer: a
// PNG file (relative to DIR), the colour slot, the sample value and the scale
// it was drawn for (1.0 or 2.0). A grey PNG without alpha becomes an alpha
// layer (format 1), grey with alpha format 2, anything in colour format 4.
// Each layer is cropped to its visible pixels, its offsets and full sizes
// keeping its place in the PNG's extent (--no-trim keeps it whole). Layers
// are stored raw; the set is written in its QRAZ form.
//
// Given a stored image set instead of DIR, every layer of it is cropped the
// same way (its offsets and full sizes read from the set) and the set
// written again. A layer whose offsets put it outside its extent is
// refused, as is a run-length layer.

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/CArguments.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "LayerTrim.h"
#include "Other/CImageSet.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {

constexpr const char* kWho = "orvtool is";
// The largest PNG side read.
constexpr png_uint_32 kMaxSide = 8192;

struct CLine {
  int number = 0;
  std::vector<std::string> words;
};

std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
      ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
      ++j;
    if (j > i)
      words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

std::vector<CLine> readLines(const std::string& text) {
  std::vector<CLine> lines;
  size_t start = 0;
  for (int number = 1; start <= text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    if (size_t hash = line.find('#'); hash != std::string::npos)
      line.resize(hash);
    if (std::vector<std::string> words = splitWords(line); !words.empty())
      lines.push_back({number, words});
    start = end + 1;
  }
  return lines;
}

bool parseInt(const std::string& text, long lo, long hi, int32_t& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < lo || v > hi)
    return false;
  out = int32_t(v);
  return true;
}

// Reads a PNG into a raw layer of the format its colour type asks for.
bool readPng(const std::string& path, CImageLayerData& layer, std::string& message) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    message = image.message;
    return false;
  }
  int32_t format = 4;
  if ((image.format & PNG_FORMAT_FLAG_COLOR) != 0 || (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0)
    image.format = PNG_FORMAT_BGRA;
  else if ((image.format & PNG_FORMAT_FLAG_ALPHA) != 0)
    image.format = PNG_FORMAT_GA, format = 2;
  else
    image.format = PNG_FORMAT_GRAY, format = 1;
  if (image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    message = std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels, more than " +
              std::to_string(kMaxSide) + " a side";
    return false;
  }
  layer.reset();
  layer.width = int32_t(image.width);
  layer.height = int32_t(image.height);
  layer.format = format;
  layer.pixels.setLength(int32_t(PNG_IMAGE_SIZE(image)));
  if (!png_image_finish_read(&image, nullptr, layer.pixels.data(), 0, nullptr)) {
    message = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

class CSetBuilder {
public:
  CSetBuilder(const std::string& folder, bool trim) : mFolder(folder), mTrim(trim) {}

  bool add(const CLine& line, std::string& message) {
    const std::string& kind = line.words[0];
    if (kind == "range")
      return addRange(line, message);
    if (kind == "image")
      return addImage(line, message);
    message = "unknown record '" + kind + "' (range or image)";
    return false;
  }

  // Ranges are checked once every image is known.
  bool checkRanges(std::string& message, int& lineNumber) const {
    for (const CPending& r : mRanges) {
      lineNumber = r.line;
      if (r.last >= set.imageCount()) {
        message = "range '" + r.name + "' ends after the last image";
        return false;
      }
    }
    return true;
  }

  CImageSet set;

private:
  struct CPending {
    std::string name;
    int32_t last;
    int line;
  };

  bool addRange(const CLine& line, std::string& message) {
    int32_t first = 0, last = 0;
    if (line.words.size() != 4 || !parseInt(line.words[2], 0, INT32_MAX, first) ||
        !parseInt(line.words[3], 0, INT32_MAX, last) || first > last) {
      message = "a range is: range NAME FIRST LAST, with 0 <= FIRST <= LAST";
      return false;
    }
    int32_t oldFirst = 0, oldLast = 0;
    const CString name = fromUTF8(line.words[1]);
    if (set.names.lookup(name, oldFirst, oldLast)) {
      message = "range '" + line.words[1] + "' is defined twice";
      return false;
    }
    set.names.set(name, first, last);
    mRanges.push_back({line.words[1], last, line.number});
    return true;
  }

  bool addImage(const CLine& line, std::string& message) {
    if (line.words.size() < 5 || (line.words.size() - 1) % 4 != 0) {
      message = "an image is: image FILE SLOT SAMPLE SCALE [FILE SLOT SAMPLE SCALE]...";
      return false;
    }
    CImage* image = set.addImage();
    for (size_t w = 1; w < line.words.size(); w += 4) {
      CImageLayer* layer = image->addLayer();
      int32_t slot = 0, sample = 0;
      const std::string& scale = line.words[w + 3];
      if (!parseInt(line.words[w + 1], INT16_MIN, INT16_MAX, slot) ||
          !parseInt(line.words[w + 2], -1, 255, sample) || (scale != "1.0" && scale != "2.0")) {
        message = "a layer is: FILE SLOT (int16) SAMPLE (-1 to 255) SCALE (1.0 or 2.0)";
        return false;
      }
      const std::string path = mFolder + line.words[w];
      if (!readPng(path, layer->data, message)) {
        message = line.words[w] + ": " + message;
        return false;
      }
      if (mTrim)
        trimLayer(layer->data);
      if (!layerInsideExtent(layer->data)) {
        message = line.words[w] + ": the trimmed layer lies outside its extent";
        return false;
      }
      layer->slot = int16_t(slot);
      layer->data.sampleValue = sample;
      layer->data.scale = scale == "2.0" ? 2.0 : 1.0;
      layer->data.invScale = 1 / layer->data.scale;
    }
    return true;
  }

  std::string mFolder;
  bool mTrim;
  std::vector<CPending> mRanges;
};

// "image I layer L" of a set, for messages.
std::string layerName(int32_t image, int32_t layer) {
  return "image " + std::to_string(image) + " layer " + std::to_string(layer);
}

std::string extentText(const CImageLayerData& d) {
  return "offset " + std::to_string(d.xOffset) + "," + std::to_string(d.yOffset) + ", size " +
         std::to_string(d.width) + " x " + std::to_string(d.height) + ", full " + std::to_string(d.fullWidth) +
         "," + std::to_string(d.fullHeight);
}

// Crops every layer of a stored set; false with a message naming the
// layer it refuses.
bool repackLayers(CImageSet& set, bool trim, std::string& message) {
  for (int32_t i = 0; i < set.imageCount(); ++i) {
    CImage* image = set.image(i);
    for (int32_t l = 0; l < image->layerCount(); ++l) {
      CImageLayerData& d = image->layer(l)->data;
      if (d.encoded != 0) {
        message = layerName(i, l) + " is run-length encoded; only raw layers are re-packed";
        return false;
      }
      if (!layerInsideExtent(d)) {
        message = layerName(i, l) + " lies outside its extent (" + extentText(d) + ")";
        return false;
      }
      if (trim)
        trimLayer(d);
    }
  }
  return true;
}

int writeSet(const CImageSet& set, const CString& out) {
  CByteArray bytes;
  if (CError* err = set.saveMemory(bytes))
    return failWith(kWho, err);
  if (CError* err = writeFileReplacing(out, bytes.data(), size_t(bytes.length())))
    return failWithFile(kWho, out, err);
  return 0;
}

// orvtool is IN.is OUT: a stored set re-packed.
int repack(const std::string& in, const CString& out, bool trim) {
  std::string text;
  if (CError* err = readWholeFile(fromUTF8(in), text))
    return failWithFile(kWho, fromUTF8(in), err);
  CByteArray bytes;
  bytes.assign(text.data(), int32_t(text.size()));
  CImageSet set;
  if (CError* err = set.loadMemory(bytes))
    return failWithFile(kWho, fromUTF8(in), err);
  std::string message;
  if (!repackLayers(set, trim, message)) {
    printError(kWho, fromUTF8(in + ": " + message));
    return kFailureStatus;
  }
  return writeSet(set, out);
}

} // namespace

int runIs(int argc, char** argv) {
  CArguments arguments;
  arguments.headerText = "packs an image set";
  arguments.description = "Writes OUT, the image set that DIR/set.txt describes with the PNG files "
                          "it names (lines: range NAME FIRST LAST; image FILE SLOT SAMPLE SCALE ...), "
                          "or the stored image set IN.is given in place of DIR, re-packed. "
                          "Layers are cropped to their visible pixels unless --no-trim is given.";
  arguments.addRequired("DIR", CArguments::kFolder,
                        "<DIR>: the folder of set.txt and the PNG files, or a stored image set.");
  arguments.addRequired("OUT", CArguments::kFileName, "<OUT>: the image set to write.");
  arguments.addOption('w', "no-trim", CArguments::kBool, "false", "-w, --no-trim: keep every layer whole.");
  if (const int status = checkCommandLine(arguments, kWho, argc, argv))
    return status;
  const std::string folder = toUTF8(arguments.getText("DIR"));
  // The folder's name has gained a slash; a stored set is a file of that name.
  const std::string given = folder.substr(0, folder.size() - 1);
  struct stat info{};
  if (!given.empty() && stat(given.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    return repack(given, arguments.getText("OUT"), !arguments.getBool("no-trim"));
  std::string text;
  if (CError* err = readWholeFile(fromUTF8(folder + "set.txt"), text))
    return failWith(kWho, err);
  CSetBuilder builder(folder, !arguments.getBool("no-trim"));
  std::string message;
  int lineNumber = 0;
  bool ok = true;
  for (const CLine& line : readLines(text)) {
    lineNumber = line.number;
    if (!(ok = builder.add(line, message)))
      break;
  }
  if (ok)
    ok = builder.checkRanges(message, lineNumber);
  if (!ok) {
    printError(kWho, fromUTF8(folder + "set.txt:" + std::to_string(lineNumber) + ": " + message));
    return kFailureStatus;
  }
  return writeSet(builder.set, arguments.getText("OUT"));
}

} // namespace orv::tool
