#include "Other/CImageSet.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CPosInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CWriteSeqBuffer.h"
#include "Other/CSpriteRle.h"

namespace orv {
namespace {

// The fewest bytes an image, a layer and a range take in the content.
constexpr int64_t kImageBytes = 4;
constexpr int64_t kLayerBytes = 2 + 8 + 2 + 2 + 16 + 4 + 1 + 4 + 8 + 4;
constexpr int64_t kRangeBytes = 4 + 4 + 4;

CError* badData(const char* what) {
  return ORV_ERROR(nullptr, emptyString, "@orvstr_CImageSet_read_BadData Invalid image set data: %1.",
                   CString(what));
}

template <class T>
CError* readValue(CInputStream& in, T& value) {
  return in.read(&value, int32_t(sizeof(T)));
}

template <class T>
CError* writeValue(COutputStream& out, const T& value) {
  return out.write(&value, int32_t(sizeof(T)));
}

// A count that must fit the bytes left at minBytes each.
CError* readCount(CMemoryReader& in, int64_t minBytes, int32_t& count, const char* what) {
  if (CError* err = readValue(in, count))
    return err;
  if (count < 0 || int64_t(count) * minBytes > CInputStream::bytesLeft(in))
    return badData(what);
  return nullptr;
}

CError* readLayer(CMemoryReader& in, CImageLayer& layer) {
  CImageLayerData& d = layer.data;
  int16_t width = 0, height = 0;
  CError* err = nullptr;
  if ((err = readValue(in, layer.slot)) || (err = readValue(in, d.scale)) ||
      (err = readValue(in, width)) || (err = readValue(in, height)) ||
      (err = readValue(in, d.xOffset)) || (err = readValue(in, d.yOffset)) ||
      (err = readValue(in, d.fullWidth)) || (err = readValue(in, d.fullHeight)) ||
      (err = readValue(in, d.format)) || (err = readValue(in, d.encoded)) ||
      (err = readValue(in, d.sampleValue)) || (err = readValue(in, d.advance)) ||
      (err = in.readBlob(d.pixels)))
    return err;
  d.width = width;
  d.height = height;
  if (!CSpriteRle::isFormat(d.format))
    return badData("a layer format outside 1, 2 and 4");
  if (width < 0 || height < 0)
    return badData("a negative layer size");
  if (!(d.scale > 0) || !std::isfinite(d.scale) || !std::isfinite(d.advance))
    return badData("a layer scale that is not a positive number");
  d.invScale = 1 / d.scale;
  if (d.encoded > 1)
    return badData("an encoded flag other than 0 and 1");
  const bool fits = d.encoded ? CSpriteRle::isValid(d.pixels.data(), d.pixels.length(), width, height, d.format)
                              : d.pixels.length() == d.rawSize();
  if (!fits)
    return badData("layer pixels that do not match the layer's size");
  return nullptr;
}

CError* readImages(CMemoryReader& in, CImageSet& set) {
  int32_t count = 0;
  if (CError* err = readCount(in, kImageBytes, count, "an image count beyond the data"))
    return err;
  set.images.setCapacity(count);
  for (int32_t i = 0; i < count; ++i) {
    CImage* image = set.addImage();
    int32_t layers = 0;
    if (CError* err = readCount(in, kLayerBytes, layers, "a layer count beyond the data"))
      return err;
    image->layers.setCapacity(layers);
    for (int32_t l = 0; l < layers; ++l) {
      if (CError* err = readLayer(in, *image->addLayer()))
        return err;
    }
  }
  return nullptr;
}

CError* readRanges(CMemoryReader& in, CImageSet& set) {
  int32_t count = 0;
  if (CError* err = readCount(in, kRangeBytes, count, "a range count beyond the data"))
    return err;
  for (int32_t i = 0; i < count; ++i) {
    CString name;
    int32_t first = 0, last = 0;
    CError* err = nullptr;
    if ((err = in.readString(name)) || (err = readValue(in, first)) || (err = readValue(in, last)))
      return err;
    if (first < 0 || first > last || last >= set.imageCount())
      return badData("a range outside the images");
    set.names.set(name, first, last);
  }
  return nullptr;
}

CError* writeLayer(COutputStream& out, const CImageLayer& layer) {
  const CImageLayerData& d = layer.data;
  if (d.width > INT16_MAX || d.height > INT16_MAX || d.width < 0 || d.height < 0)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CImageSet_write_TooLarge Image layer of %1 x %2 pixels is too large for an image set.",
                     CString::fromInt(d.width), CString::fromInt(d.height));
  const int16_t width = int16_t(d.width), height = int16_t(d.height);
  CError* err = nullptr;
  if ((err = writeValue(out, layer.slot)) || (err = writeValue(out, d.scale)) ||
      (err = writeValue(out, width)) || (err = writeValue(out, height)) ||
      (err = writeValue(out, d.xOffset)) || (err = writeValue(out, d.yOffset)) ||
      (err = writeValue(out, d.fullWidth)) || (err = writeValue(out, d.fullHeight)) ||
      (err = writeValue(out, d.format)) || (err = writeValue(out, d.encoded)) ||
      (err = writeValue(out, d.sampleValue)) || (err = writeValue(out, d.advance)) ||
      (err = out.writeBlob(d.pixels)))
    return err;
  return nullptr;
}

// The block head is id, raw size, compressed size, check: on a stream with a
// position, a raw size above the cap is refused before anything is unpacked.
CError* checkRawSize(CInputStream& in) {
  auto* pos = dynamic_cast<CPosInputStream*>(&in);
  if (pos == nullptr || CInputStream::bytesLeft(in) < 8)
    return nullptr; // nothing to peek at: the size is checked after unpacking
  int64_t at = 0;
  if (CError* err = pos->getPosition(&at)) {
    CError::release(err); // as above: checked after unpacking
    return nullptr;
  }
  uint32_t head[2] = {};
  CError* err = in.read(head, 8);
  CError* back = pos->setPosition(at);
  if (err) {
    CError::release(back); // the read's error is the one to report
    return err;
  }
  if (back)
    return back;
  return head[1] > uint32_t(CImageSet::kMaxRawSize) ? badData("a content above 64 MiB") : nullptr;
}

} // namespace

void CImageSet::clear() noexcept {
  images.clear();
  names.clear();
}

void CImageSet::swap(CImageSet& other) noexcept {
  std::swap(images, other.images);
  std::swap(names, other.names);
}

CError* CImageSet::readContent(const uint8_t* data, int32_t size) noexcept {
  CMemoryReader in(data, size);
  CImageSet fresh;
  CError* err = readImages(in, fresh);
  if (err == nullptr)
    err = readRanges(in, fresh);
  if (err == nullptr && CInputStream::bytesLeft(in) != 0)
    err = badData("bytes after the ranges");
  if (err)
    return ORV_ERROR(err);
  swap(fresh);
  return nullptr;
}

CError* CImageSet::read(CInputStream& in) noexcept {
  uint32_t version = 0;
  if (CError* err = readValue(in, version))
    return ORV_ERROR(err);
  if (version != kVersion)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CImageSet_read_BadVersion Unsupported image set version %1.",
                     CString::fromInt64(version));
  if (CError* err = checkRawSize(in))
    return ORV_ERROR(err);
  CByteArray content;
  if (CError* err = in.readCompressedDataQRAZ(content, kBlockId))
    return ORV_ERROR(err);
  if (content.length() > kMaxRawSize)
    return ORV_ERROR(badData("a content above 64 MiB"));
  if (CError* err = readContent(content.data(), content.length()))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CImageSet::writeContent(CByteArray& out) const noexcept {
  CWriteSeqBuffer buffer;
  CError* err = writeValue(buffer, images.count());
  for (int32_t i = 0; err == nullptr && i < images.count(); ++i) {
    const CImage* image = images[i];
    const int32_t layers = image != nullptr ? image->layerCount() : 0;
    err = writeValue(buffer, layers);
    for (int32_t l = 0; err == nullptr && l < layers; ++l)
      err = writeLayer(buffer, *image->layers[l]);
  }
  if (err == nullptr)
    err = writeValue(buffer, names.count());
  for (auto it = names.ranges.begin(); err == nullptr && it != names.ranges.end(); ++it) {
    if ((err = buffer.writeString(it->key)) == nullptr && (err = writeValue(buffer, it->value.first)) == nullptr)
      err = writeValue(buffer, it->value.last);
  }
  if (err)
    return ORV_ERROR(err);
  buffer.getData(out);
  return nullptr;
}

CError* CImageSet::write(COutputStream& out) const noexcept {
  CByteArray content;
  if (CError* err = writeContent(content))
    return ORV_ERROR(err);
  if (CError* err = writeValue(out, kVersion))
    return ORV_ERROR(err);
  if (CError* err = out.writeCompressedDataQRAZ(content, kBlockId))
    return ORV_ERROR(err);
  return nullptr;
}

} // namespace orv
