// The stream adapters over a host's IBStream (the test host's stream, with
// its chunked, failing and short modes).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Audio/VST/CInputStreamVST.h"
#include "Audio/VST/COutputStreamVST.h"
#include "CHostStream.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"

namespace orv::vst {
namespace {

using orvload::CHostStream;

CByteArray bytesOf(const std::string& s) {
  CByteArray a;
  a.assign(s.data(), int32_t(s.size()));
  return a;
}

// Frees an error and says whether there was one.
bool failed(CError* err) {
  const bool was = err != nullptr;
  CError::release(err); // the tests look at the outcome only
  return was;
}

std::vector<uint8_t> savedBlock(const std::string& content) {
  CHostStream host;
  COutputStreamVST out(&host);
  EXPECT_FALSE(failed(out.writeCompressedData(bytesOf(content), 0x61707273)));
  return host.bytes;
}

TEST(CStreamVSTTest, ABlockGoesThroughAHostThatMovesAFewBytesPerCall) {
  const std::string content(5000, 'x');
  for (int32_t chunk : {0, 1, 3, 700}) {
    CHostStream host;
    host.chunk = chunk;
    COutputStreamVST out(&host);
    ASSERT_FALSE(failed(out.writeCompressedData(bytesOf(content), 0x61707273))) << chunk;
    host.rewind();
    CInputStreamVST in(&host);
    CByteArray back;
    ASSERT_FALSE(failed(in.readCompressedData(back, 0x61707273))) << chunk;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.data()), size_t(back.length())), content);
    EXPECT_TRUE(host.checkBalanced());
  }
}

TEST(CStreamVSTTest, EveryHostFailureIsAnError) {
  const std::vector<uint8_t> good = savedBlock(std::string(3000, 'y'));
  struct CCase {
    const char* name;
    size_t keep;
    int64_t failAfter;
    bool shortReads;
  };
  const CCase cases[] = {
      {"truncated", good.size() - 1, -1, false},
      {"half", good.size() / 2, -1, false},
      {"empty", 0, -1, false},
      {"failing halfway", good.size(), int64_t(good.size() / 2), false},
      {"failing at once", good.size(), 0, false},
      {"ending early", good.size(), int64_t(good.size() / 2), true},
  };
  for (const CCase& c : cases) {
    CHostStream host(std::vector<uint8_t>(good.begin(), good.begin() + long(c.keep)));
    host.failAfter = c.failAfter;
    host.shortReads = c.shortReads;
    CInputStreamVST in(&host);
    CByteArray out;
    out.assign("kept", 4);
    EXPECT_TRUE(failed(in.readCompressedData(out, 0x61707273))) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), size_t(out.length())), "kept") << c.name;
  }

  // A plain read wants every byte; readAvail takes what there is.
  CHostStream host(std::vector<uint8_t>{1, 2, 3});
  CInputStreamVST in(&host);
  uint8_t buffer[8] = {};
  EXPECT_TRUE(failed(in.read(buffer, 4)));
  host.rewind();
  int32_t n = 8;
  EXPECT_FALSE(failed(in.readAvail(buffer, &n)));
  EXPECT_EQ(n, 3);
  host.rewind();
  host.failAfter = 1;
  n = 8;
  EXPECT_TRUE(failed(in.readAvail(buffer, &n)));
  EXPECT_EQ(n, 1);
}

TEST(CStreamVSTTest, AFailingWriteIsAnError) {
  std::string noise(4000, 0);
  uint32_t x = 1;
  for (char& c : noise)
    c = char((x = x * 1103515245u + 12345u) >> 24);
  for (int64_t failAfter : {0, 1, 10, 100, 3000}) {
    CHostStream host;
    host.failAfter = failAfter;
    COutputStreamVST out(&host);
    EXPECT_TRUE(failed(out.writeCompressedData(bytesOf(noise), 0x61707273))) << failAfter;
  }
}

TEST(CStreamVSTTest, PositionAndSizeComeFromTheHost) {
  CHostStream host(std::vector<uint8_t>(100, 7));
  CInputStreamVST in(&host);
  uint8_t buffer[10];
  ASSERT_FALSE(failed(in.read(buffer, 10)));
  int64_t position = -1, size = -1;
  EXPECT_FALSE(failed(in.getPosition(&position)));
  EXPECT_FALSE(failed(in.getSize(&size)));
  EXPECT_EQ(position, 10);
  EXPECT_EQ(size, 100);
  // Reading goes on where it was.
  EXPECT_EQ(host.position, 10);
  EXPECT_EQ(CInputStream::bytesLeft(in), 90);
  EXPECT_FALSE(failed(in.setPosition(95)));
  EXPECT_TRUE(failed(in.read(buffer, 10)));
}

} // namespace
} // namespace orv::vst
