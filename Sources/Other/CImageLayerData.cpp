#include "Other/CImageLayerData.h"

#include <pthread.h>

#include <cmath>
#include <cstring>

#include "Core/COrvMemAllocator.h"
#include "Other/CSpriteRle.h"
#include "Other/ImageResample.h"

namespace orv {
namespace {

// Guards every layer's list of scaled copies; constant-initialised, so it
// exists before any static initialiser runs.
pthread_mutex_t sScaledMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t sScaledMade = PTHREAD_COND_INITIALIZER;

class CScaledLock {
public:
  CScaledLock() noexcept { pthread_mutex_lock(&sScaledMutex); }
  ~CScaledLock() { pthread_mutex_unlock(&sScaledMutex); }
  CScaledLock(const CScaledLock&) = delete;
  CScaledLock& operator=(const CScaledLock&) = delete;
  void wait() noexcept { pthread_cond_wait(&sScaledMade, &sScaledMutex); }
};

int64_t rawSizeOf(int64_t width, int64_t height, int32_t format) {
  if (width < 0 || height < 0 || !CSpriteRle::isFormat(format))
    return -1;
  const int64_t size = width * height * format;
  return size > INT32_MAX ? -1 : size;
}

CError* badSize(int64_t width, int64_t height, int32_t format) {
  return ORV_ERROR(nullptr, emptyString,
                   "@orvstr_CImageLayerData_checkSize_BadSize Invalid image layer: %1 x %2 pixels of format %3.",
                   CString::fromInt64(width), CString::fromInt64(height), CString::fromInt(format));
}

CError* badDepth(int32_t bitDepth) {
  return ORV_ERROR(nullptr, emptyString,
                   "@orvstr_CImageLayerData_setPixels_BadDepth Unsupported pixel depth %1.",
                   CString::fromInt(bitDepth));
}

// 0xAARRGGBB values to the bytes of a format.
void convertPixels(const uint32_t* src, int64_t count, int32_t format, uint8_t* dst) {
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t p = src[i];
    const uint32_t b = p & 255, g = (p >> 8) & 255, r = (p >> 16) & 255, a = p >> 24;
    uint8_t* d = dst + i * format;
    if (format == 1) {
      d[0] = uint8_t(a);
    } else if (format == 2) {
      d[0] = uint8_t((r * 77 + g * 150 + b * 29) >> 8); // exact for greys
      d[1] = uint8_t(a);
    } else {
      std::memcpy(d, &p, 4);
    }
  }
}

int64_t scaledExtent(double f, int32_t size, int32_t offset) {
  const double start = std::floor(f * offset);
  const double extent = std::trunc(128 * (f * (double(size) + offset) - start)) / 128;
  const double w = std::ceil(extent);
  return w >= 0 && w <= INT32_MAX ? int64_t(w) : -1;
}

} // namespace

CImageLayerData::~CImageLayerData() {
  releaseScaled();
}

void CImageLayerData::releaseScaled() noexcept {
  CScaledList* list;
  {
    CScaledLock lock;
    list = mScaled;
    mScaled = nullptr;
  }
  if (list == nullptr)
    return;
  // Outside the lock: each copy's own destructor takes it.
  for (CScaledCopy& c : *list)
    orvDelete(c.copy);
  orvDelete(list);
}

void CImageLayerData::reset() noexcept {
  releaseScaled();
  scale = invScale = 1.0;
  width = height = xOffset = yOffset = fullWidth = fullHeight = 0;
  format = 1;
  encoded = 0;
  sampleValue = 128;
  advance = 0;
  pixels.setLength(0);
}

int64_t CImageLayerData::rawSize() const noexcept {
  return rawSizeOf(width, height, format);
}

CError* CImageLayerData::setPixels(int32_t w, int32_t h, int32_t ox, int32_t oy, double displayScale,
                                   int32_t /*alignFlags*/, int32_t fmt, int32_t sample,
                                   const uint32_t* src, int32_t bitDepth) {
  if (bitDepth != 32)
    return badDepth(bitDepth);
  const int64_t size = rawSizeOf(w, h, fmt);
  if (size < 0 || (src == nullptr && size > 0))
    return badSize(w, h, fmt);
  if (!(displayScale > 0) || !std::isfinite(displayScale))
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CImageLayerData_setPixels_BadScale Invalid image layer scale.");
  reset();
  width = w;
  height = h;
  xOffset = ox;
  yOffset = oy;
  scale = displayScale;
  invScale = 1 / displayScale;
  format = fmt;
  sampleValue = sample;
  pixels.setLength(int32_t(size));
  convertPixels(src, int64_t(w) * h, fmt, pixels.data());
  return nullptr;
}

CError* CImageLayerData::encode(const uint32_t* src, int32_t bitDepth) {
  if (bitDepth != 32)
    return badDepth(bitDepth);
  const int64_t size = rawSize();
  if (size < 0 || CSpriteRle::maxEncodedSize(width, height, format) < 0)
    return badSize(width, height, format);
  CByteArray converted;
  const uint8_t* raw = pixels.data();
  if (src != nullptr) {
    converted.setLength(int32_t(size));
    convertPixels(src, int64_t(width) * height, format, converted.data());
    raw = converted.data();
  } else if (encoded || pixels.length() != size) {
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CImageLayerData_encode_BadData Image layer pixels do not match its size.");
  }
  CByteArray out;
  if (!CSpriteRle::encode(raw, width, height, format, out))
    return badSize(width, height, format);
  releaseScaled();
  pixels = static_cast<CByteArray&&>(out);
  encoded = 1;
  return nullptr;
}

void CImageLayerData::getScaledSize(double displayScale, int64_t& w, int64_t& h) const noexcept {
  const double f = displayScale * invScale;
  if (!(f > 0) || !std::isfinite(f)) {
    w = h = -1;
    return;
  }
  w = scaledExtent(f, width, xOffset);
  h = scaledExtent(f, height, yOffset);
}

void CImageLayerData::getDrawnSize(double displayScale, int64_t& w, int64_t& h) const noexcept {
  const double f = displayScale * invScale;
  const double dw = std::trunc((double(width) + fullWidth) * f);
  const double dh = std::trunc((double(height) + fullHeight) * f);
  w = dw >= 0 && dw <= INT32_MAX ? int64_t(dw) : -1;
  h = dh >= 0 && dh <= INT32_MAX ? int64_t(dh) : -1;
}

CImageLayerData* CImageLayerData::makeScaledCopy(double displayScale) const {
  int64_t w = 0, h = 0;
  getScaledSize(displayScale, w, h);
  const int64_t size = rawSize();
  const int64_t scaledSize = rawSizeOf(w, h, format);
  if (size < 0 || scaledSize < 0 || pixels.length() != size ||
      CSpriteRle::maxEncodedSize(int32_t(w), int32_t(h), format) < 0)
    return nullptr;
  const double f = displayScale * invScale;
  auto* copy = orvNew<CImageLayerData>();
  CByteArray raw;
  raw.setLength(int32_t(scaledSize));
  if (f == 1.0 && w == width && h == height)
    std::memcpy(raw.data(), pixels.data(), size_t(scaledSize)); // drawn for this scale: as it is
  else
    resampleLayerPixels(pixels.data(), width, height, format, xOffset, yOffset, f, raw.data(),
                        int32_t(w), int32_t(h));
  copy->scale = displayScale;
  copy->invScale = 1 / displayScale;
  copy->width = int32_t(w);
  copy->height = int32_t(h);
  copy->xOffset = int32_t(std::floor(f * xOffset));
  copy->yOffset = int32_t(std::floor(f * yOffset));
  copy->fullWidth = int32_t(std::lround(fullWidth * f));
  copy->fullHeight = int32_t(std::lround(fullHeight * f));
  copy->format = format;
  copy->sampleValue = sampleValue;
  copy->advance = advance * f;
  copy->pixels = static_cast<CByteArray&&>(raw);
  if (CError* err = copy->encode()) {
    CError::release(err); // sizes were checked above; a copy that cannot be encoded is not kept
    orvDelete(copy);
    return nullptr;
  }
  return copy;
}

bool CImageLayerData::findScaled(double displayScale, const CImageLayerData*& copy) const noexcept {
  copy = nullptr;
  if (encoded) {
    copy = this;
    return true;
  }
  if (!(displayScale > 0) || !std::isfinite(displayScale))
    return true;
  CScaledLock lock;
  if (mScaled != nullptr)
    for (const CScaledCopy& c : *mScaled)
      if (c.scale == displayScale && c.ready) {
        copy = c.copy;
        return true;
      }
  return false;
}

const CImageLayerData* CImageLayerData::getScaled(double displayScale) const {
  if (encoded)
    return this;
  if (!(displayScale > 0) || !std::isfinite(displayScale))
    return nullptr;
  {
    CScaledLock lock;
    if (mScaled == nullptr)
      mScaled = orvNew<CScaledList>();
    for (;;) {
      const CScaledCopy* found = nullptr;
      for (const CScaledCopy& c : *mScaled) {
        if (c.scale == displayScale)
          found = &c;
      }
      if (found == nullptr)
        break;
      if (found->ready)
        return found->copy;
      lock.wait(); // another thread is making it
    }
    mScaled->add(CScaledCopy{displayScale, nullptr, false});
  }
  CImageLayerData* copy = makeScaledCopy(displayScale);
  CScaledLock lock;
  for (CScaledCopy& c : *mScaled) {
    if (c.scale == displayScale) {
      c.copy = copy;
      c.ready = true;
    }
  }
  pthread_cond_broadcast(&sScaledMade);
  return copy;
}

} // namespace orv
