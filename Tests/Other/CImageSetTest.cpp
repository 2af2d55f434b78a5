#include "Other/CImageSet.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CWriteSeqBuffer.h"
#include "Other/CSpriteRle.h"
#include "Other/ImageSetTestSupport.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchFolder.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::byteArray;
using test::bytesOf;
using test::fillImageSet;

uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, &b[at], 4);
  return v;
}

// The set's bytes with its content replaced by the given bytes.
std::vector<uint8_t> setBytesOf(const CByteArray& content) {
  CWriteSeqBuffer out;
  const uint32_t version = 1;
  CError* err = out.write(&version, 4);
  if (err == nullptr)
    err = out.writeCompressedDataQRAZ(content, 0);
  EXPECT_EQ(err, nullptr);
  CError::release(err);
  CByteArray bytes;
  out.getData(bytes);
  return std::vector<uint8_t>(bytes.data(), bytes.data() + bytes.length());
}

TEST(CImageSetTest, TypeIdAndStoredForm) {
  CImageSet set;
  EXPECT_EQ(set.typeId(), 1936158057u);
  fillImageSet(set, 3);
  const std::vector<uint8_t> bytes = bytesOf(set);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(u32At(bytes, 0), 1u) << "version";
  EXPECT_EQ(u32At(bytes, 4), 0u) << "the QRAZ block's id";
  CByteArray content;
  ASSERT_EQ(set.writeContent(content), nullptr);
  EXPECT_EQ(u32At(std::vector<uint8_t>(content.data(), content.data() + 4), 0), 3u) << "image count first";
  EXPECT_EQ(setBytesOf(content), bytes);
}

TEST(CImageSetTest, SaveMemoryLoadMemoryRoundTrips) {
  for (int32_t count : {0, 1, 5, 40}) {
    CImageSet set;
    fillImageSet(set, count, uint8_t(count));
    // One encoded layer among the raw ones.
    if (count > 0) {
      ASSERT_EQ(set.image(0)->layer(0)->data.encode(), nullptr);
    }
    const std::vector<uint8_t> bytes = bytesOf(set);
    CImageSet back;
    ASSERT_EQ(back.loadMemory(byteArray(bytes)), nullptr);
    EXPECT_EQ(back.imageCount(), count);
    EXPECT_EQ(back.names.count(), set.names.count());
    EXPECT_EQ(bytesOf(back), bytes);
    if (count > 1) {
      const CImageLayerData& d = back.image(1)->layer(1)->data;
      EXPECT_EQ(back.image(1)->layer(1)->slot, 2);
      EXPECT_EQ(d.scale, 2.0);
      EXPECT_EQ(d.invScale, 0.5);
      EXPECT_EQ(d.advance, 1.5);
      EXPECT_EQ(d.xOffset, -1);
      EXPECT_EQ(d.fullWidth, 3);
      EXPECT_EQ(back.image(0)->layer(0)->data.encoded, 1);
    }
  }
}

class CImageSetFileTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(folder.empty()); }
  test::CScratchFolder scratch{"imageset"};
  const std::string folder = scratch.path;
};

TEST_F(CImageSetFileTest, SaveFileWritesLargeSetsWholeAndTruncatesLongerFiles) {
  CImageSet big;
  fillImageSet(big, 300);
  uint32_t noise = 12345; // pixels that do not compress
  for (CImage* image : big.images) {
    for (CImageLayer* layer : image->layers) {
      for (int32_t b = 0; b < layer->data.pixels.length(); ++b) {
        noise = noise * 1664525u + 1013904223u;
        layer->data.pixels[b] = uint8_t(noise >> 24);
      }
    }
  }
  const std::vector<uint8_t> bigBytes = bytesOf(big);
  ASSERT_GT(bigBytes.size(), 32768u);
  const std::string path = folder + "/set.is";
  ASSERT_EQ(big.saveFile(CString(path.c_str())), nullptr);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(size_t(st.st_size), bigBytes.size());
  CImageSet back;
  ASSERT_EQ(back.loadResource(CString(path.c_str())), nullptr);
  EXPECT_EQ(bytesOf(back), bigBytes);

  CImageSet small;
  fillImageSet(small, 2);
  ASSERT_EQ(small.saveFile(CString(path.c_str())), nullptr);
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(size_t(st.st_size), bytesOf(small).size());
}

TEST(CImageSetTest, RangesFindAndLookup) {
  CImageSet set;
  fillImageSet(set, 4);
  test::CLogCapture capture;
  EXPECT_EQ(set.names.find(""), 0);
  EXPECT_EQ(set.names.find("b"), 1);
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(set.names.find("Nope"), 0);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"Range not found <Nope>"});
  int32_t first = -1, last = -1;
  EXPECT_TRUE(set.names.lookup("b", first, last));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 3);
  EXPECT_FALSE(set.names.lookup("Nope", first, last));
  EXPECT_EQ(capture.count(), 1u) << "lookup is silent";
}

// The content of a one-image, one-layer set with the layer's fields changed.
struct CLayerFields {
  int16_t width = 2, height = 2;
  int32_t format = 2;
  uint8_t encoded = 0;
  double scale = 1;
  int32_t blobLength = 8; // -1: the raw size
  std::vector<uint8_t> blob;
};

CByteArray contentWith(const CLayerFields& f, int32_t rangeFirst = 0, int32_t rangeLast = 0,
                       int32_t imageCount = 1, int32_t layerCount = 1) {
  CWriteSeqBuffer out;
  auto put = [&](const void* p, int32_t n) { CError::release(out.write(p, n)); };
  auto put32 = [&](int32_t v) { put(&v, 4); };
  put32(imageCount);
  put32(layerCount);
  const int16_t slot = 0;
  put(&slot, 2);
  put(&f.scale, 8);
  put(&f.width, 2);
  put(&f.height, 2);
  for (int i = 0; i < 4; ++i)
    put32(0);
  put32(f.format);
  put(&f.encoded, 1);
  put32(255);
  const double advance = 0;
  put(&advance, 8);
  put32(f.blobLength);
  std::vector<uint8_t> blob = f.blob;
  if (blob.empty())
    blob.assign(size_t(f.blobLength > 0 ? f.blobLength : 0), 7);
  put(blob.data(), int32_t(blob.size()));
  put32(1);
  CError::release(out.writeString("r"));
  put32(rangeFirst);
  put32(rangeLast);
  CByteArray bytes;
  out.getData(bytes);
  return bytes;
}

TEST(CImageSetTest, BadInputIsRefusedAndTheSetKeepsWhatItHeld) {
  CByteArray validRle;
  const uint8_t alpha[4] = {0, 255, 9, 0};
  ASSERT_TRUE(CSpriteRle::encode(alpha, 2, 2, 1, validRle));
  std::vector<uint8_t> rle(validRle.data(), validRle.data() + validRle.length());
  std::vector<uint8_t> badRle = rle;
  badRle[12] = 5; // the first span skips past the width

  CLayerFields good;
  CLayerFields format3 = good;
  format3.format = 3;
  format3.blobLength = 12;
  CLayerFields negative = good;
  negative.width = -2;
  CLayerFields shortBlob = good;
  shortBlob.blobLength = 7;
  CLayerFields zeroScale = good;
  zeroScale.scale = 0;
  CLayerFields encoded = good;
  encoded.format = 1;
  encoded.encoded = 1;
  encoded.blobLength = int32_t(rle.size());
  encoded.blob = rle;
  CLayerFields encodedBad = encoded;
  encodedBad.blob = badRle;
  CLayerFields hugeBlob = good;
  hugeBlob.blobLength = 0x7FFFFFF0;
  hugeBlob.blob = {1};

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"format 3", setBytesOf(contentWith(format3)), "format outside 1, 2 and 4"},
      {"negative size", setBytesOf(contentWith(negative)), "negative layer size"},
      {"blob of another length", setBytesOf(contentWith(shortBlob)), "do not match"},
      {"blob longer than the data", setBytesOf(contentWith(hugeBlob)), "exceeds"},
      {"scale 0", setBytesOf(contentWith(zeroScale)), "scale"},
      {"bad run-length data", setBytesOf(contentWith(encodedBad)), "do not match"},
      {"range first after last", setBytesOf(contentWith(good, 1, 0)), "range outside"},
      {"range past the images", setBytesOf(contentWith(good, 0, 1)), "range outside"},
      {"negative range", setBytesOf(contentWith(good, -1, 0)), "range outside"},
      {"image count beyond the data", setBytesOf(contentWith(good, 0, 0, 100000)), "image count"},
      {"layer count beyond the data", setBytesOf(contentWith(good, 0, 0, 1, 5000)), "layer count"},
      {"version 2", [] { auto b = setBytesOf(contentWith(CLayerFields{})); b[0] = 2; return b; }(),
       "Unsupported image set version 2"},
      {"cut short", [] { auto b = setBytesOf(contentWith(CLayerFields{})); b.resize(b.size() - 3); return b; }(),
       "exceeds"},
      {"raw size above 64 MiB",
       [] {
         auto b = setBytesOf(contentWith(CLayerFields{}));
         const uint32_t raw = (64u << 20) + 1;
         std::memcpy(&b[8], &raw, 4);
         return b;
       }(),
       "above 64 MiB"},
      {"empty", {}, "Premature end"},
  };
  // The good form loads, so each case fails for its own reason.
  CImageSet probe;
  ASSERT_EQ(probe.loadMemory(byteArray(setBytesOf(contentWith(good)))), nullptr);
  ASSERT_EQ(probe.loadMemory(byteArray(setBytesOf(contentWith(encoded)))), nullptr);
  EXPECT_EQ(probe.image(0)->layer(0)->data.encoded, 1);

  for (const auto& c : cases) {
    CImageSet set;
    fillImageSet(set, 5);
    const std::vector<uint8_t> before = bytesOf(set);
    CError* err = set.loadMemory(byteArray(c.bytes));
    ASSERT_NE(err, nullptr) << c.what;
    EXPECT_NE(err->line(0).find(c.message), -1) << c.what << ": " << test::str(err->line(0));
    CError::release(err);
    EXPECT_EQ(bytesOf(set), before) << c.what;
  }
}

} // namespace
} // namespace orv
