// orvtool is, fnt and dump on image sets and fonts.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/CByteArray.h"
#include "Other/CFont.h"
#include "Other/CImageSet.h"
#include "Other/ImageResample.h"
#include "OrvtoolTestSupport.h"

namespace orv::test {
namespace {

const std::string kFixtures = ORV_IMAGESET_FIXTURES;
const std::string kRender = ORV_RENDER_GOLDEN;

class OrvtoolImageSetTest : public COrvtoolFixture {
protected:
  OrvtoolImageSetTest() : COrvtoolFixture("is") {}

  // A copy of the fixture folder whose set.txt is replaced by text.
  std::string folderWith(const std::string& text) {
    const std::string dir = path("set") + "/";
    EXPECT_EQ(std::system(("mkdir -p '" + dir + "' && cp " + kFixtures + "/fixture/*.png '" + dir + "'").c_str()), 0);
    writeContent(dir + "set.txt", text);
    return dir;
  }
};

TEST_F(OrvtoolImageSetTest, PacksTheFixtureAsItsCheckedInDump) {
  const ToolRun packed = orvtool({"is", kFixtures + "/fixture", path("a.is")});
  ASSERT_EQ(packed.status, 0) << packed.err;
  EXPECT_EQ(packed.err, "");
  const ToolRun dumped = orvtool({"dump", path("a.is")});
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  EXPECT_EQ(dumped.out, contentOf(kFixtures + "/fixture.txt"))
      << "if the format changed on purpose: orvtool dump the packed set into " << kFixtures << "/fixture.txt";
  // The same inputs give the same bytes.
  ASSERT_EQ(orvtool({"is", kFixtures + "/fixture", path("b.is")}).status, 0);
  EXPECT_EQ(contentOf(path("a.is")), contentOf(path("b.is")));
}

// A grey-and-alpha PNG of w x h pixels, all transparent, through zlib.
std::string transparentPng(uint32_t w, uint32_t h) {
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto chunk = [&](const char* type, const std::string& data) {
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return be32(uint32_t(data.size())) + body + be32(uint32_t(crc));
  };
  std::string raw;
  for (uint32_t y = 0; y < h; ++y)
    raw += '\0' + std::string(size_t(w) * 2, '\0');
  std::string packed(compressBound(uLong(raw.size())), '\0');
  uLongf length = uLongf(packed.size());
  compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(raw.data()),
           uLong(raw.size()));
  packed.resize(length);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x04\0\0\0", 5)) +
         chunk("IDAT", packed) + chunk("IEND", "");
}

TEST_F(OrvtoolImageSetTest, TrimsLayersToTheirVisibleBoxUnlessToldNotTo) {
  // bar.png: a 6 x 30 box at (71, 23) of a 148 x 148 master; empty.png: 20 x 12, nothing visible.
  const std::string dir = path("trim") + "/";
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "' && cp " + kRender + "/trim/bar.png " + kRender +
                         "/trim/empty.png '" + dir + "'").c_str()), 0);
  writeContent(dir + "set.txt", "image bar.png 0 -1 2.0\nimage empty.png 0 -1 2.0\nrange Bar 0 0\n");
  const struct {
    std::vector<std::string> extra;
    const char* bar;
    const char* empty;
  } cases[] = {
      {{}, "size=6x30 offset=71,23 full=142,118 ", "size=0x0 offset=0,0 full=20,12 "},
      {{"--no-trim"}, "size=148x148 offset=0,0 full=0,0 ", "size=20x12 offset=0,0 full=0,0 "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"is", dir, path("t.is")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ToolRun packed = orvtool(args);
    ASSERT_EQ(packed.status, 0) << packed.err;
    const ToolRun dumped = orvtool({"dump", path("t.is")});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_NE(dumped.out.find(std::string("image 0 layers 1\n  layer slot=0 scale=2 ") + c.bar), std::string::npos)
        << dumped.out;
    EXPECT_NE(dumped.out.find(std::string("image 1 layers 1\n  layer slot=0 scale=2 ") + c.empty),
              std::string::npos)
        << dumped.out;
  }
}

// A stored set of one grey-and-alpha layer of 10 x 10 pixels at the
// offsets given, in an extent of 10 + fullW x 10 + fullH, its visible 2 x 2
// box at (5, 6) of the layer.
std::string storedSet(int32_t ox, int32_t oy, int32_t fullW, int32_t fullH, bool encoded = false) {
  CImageSet set;
  CImageLayerData& d = set.addImage()->addLayer()->data;
  d.width = d.height = 10;
  d.format = 2;
  d.xOffset = ox, d.yOffset = oy, d.fullWidth = fullW, d.fullHeight = fullH;
  d.scale = 2.0, d.invScale = 0.5;
  d.pixels.setLength(200);
  std::fill(d.pixels.data(), d.pixels.data() + 200, uint8_t(0));
  for (const int32_t i : {6 * 10 + 5, 6 * 10 + 6, 7 * 10 + 5, 7 * 10 + 6})
    d.pixels[i * 2] = 200, d.pixels[i * 2 + 1] = 255;
  if (encoded) {
    EXPECT_EQ(d.encode(), nullptr);
  }
  set.names.set(CString("Dot"), 0, 0);
  CByteArray bytes;
  EXPECT_EQ(set.saveMemory(bytes), nullptr);
  return std::string(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.length()));
}

TEST_F(OrvtoolImageSetTest, RepacksAStoredSetAndRefusesLayersOutsideTheirExtent) {
  const struct {
    const char* what;
    std::string stored;
    std::vector<std::string> extra;
    const char* layer; // the re-packed layer's fields, or the error
  } cases[] = {
      {"trimmed within its extent", storedSet(3, 4, 10, 10), {}, "size=2x2 offset=8,10 full=18,18 "},
      {"kept whole", storedSet(3, 4, 10, 10), {"--no-trim"}, "size=10x10 offset=3,4 full=10,10 "},
      {"at the extent's far corner", storedSet(10, 10, 10, 10), {}, "size=2x2 offset=15,16 full=18,18 "},
      {"left of its extent", storedSet(-1, 4, 10, 10), {}, "image 0 layer 0 lies outside its extent (offset -1,4"},
      {"above its extent", storedSet(3, -2, 10, 10), {"--no-trim"}, "image 0 layer 0 lies outside its extent"},
      {"past its extent's right", storedSet(3, 4, -1, 10), {}, "lies outside its extent (offset 3,4, size 10 x 10, full -1,10)"},
      {"past its extent's bottom", storedSet(3, 4, 10, -5), {}, "lies outside its extent"},
      {"offsets beyond the extent", storedSet(21, 4, 10, 10), {}, "lies outside its extent"},
      {"run-length encoded", storedSet(0, 0, 0, 0, true), {}, "image 0 layer 0 is run-length encoded"},
      {"not an image set", "set.txt\n", {}, "in.is: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeContent(path("in.is"), c.stored);
    writeContent(path("out.is"), "");
    std::vector<std::string> args{"is", path("in.is"), path("out.is")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ToolRun run = orvtool(args);
    if (run.status != 0) {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find(c.layer), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
      EXPECT_EQ(contentOf(path("out.is")), "") << "nothing written";
      continue;
    }
    const ToolRun dumped = orvtool({"dump", path("out.is")});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_NE(dumped.out.find(std::string("layer slot=0 scale=2 ") + c.layer), std::string::npos) << dumped.out;
    EXPECT_NE(dumped.out.find("range Dot 0 0\n"), std::string::npos) << dumped.out;
  }
  // A set packed from PNGs re-packs to the same bytes: its layers are
  // trimmed already.
  const ToolRun packed = orvtool({"is", kFixtures + "/fixture", path("a.is")});
  ASSERT_EQ(packed.status, 0) << packed.err;
  ASSERT_EQ(orvtool({"is", path("a.is"), path("b.is")}).status, 0);
  EXPECT_EQ(contentOf(path("a.is")), contentOf(path("b.is")));
}

// The sum of the "pixels=" fields of a dump.
int64_t dumpedPixelBytes(const std::string& dump) {
  int64_t sum = 0;
  for (size_t at = dump.find(" pixels="); at != std::string::npos; at = dump.find(" pixels=", at + 1))
    sum += std::stoll(dump.substr(at + 8));
  return sum;
}

TEST_F(OrvtoolImageSetTest, LayerBytesSumsTheSetsAndNamesTheLargest) {
  const std::string dir = path("trim") + "/";
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "' && cp " + kRender + "/trim/bar.png '" + dir + "'").c_str()), 0);
  writeContent(dir + "set.txt", "image bar.png 0 -1 2.0\n");
  ASSERT_EQ(orvtool({"is", dir, path("trimmed.is")}).status, 0);
  ASSERT_EQ(orvtool({"is", dir, path("whole.is"), "--no-trim"}).status, 0);
  const int64_t trimmed = dumpedPixelBytes(orvtool({"dump", path("trimmed.is")}).out);
  const int64_t whole = dumpedPixelBytes(orvtool({"dump", path("whole.is")}).out);
  ASSERT_GT(whole, trimmed);
  const ToolRun run = orvtool({"layerbytes", path("trimmed.is"), path("whole.is")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("raw layer bytes of 2 image sets: " + std::to_string(trimmed + whole) + " (", 0), 0u)
      << run.out;
  EXPECT_NE(run.out.find("the largest whole.is: " + std::to_string(whole) + " ("), std::string::npos) << run.out;

  writeContent(path("text.is"), "not a set");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"layerbytes"}, 2, "usage: orvtool layerbytes IN.is..."},
      {{"layerbytes", path("trimmed.is"), "--all"}, 2, "unknown option '--all'"},
      {{"layerbytes", path("trimmed.is"), path("none.is")}, 1, "none.is: "},
      {{"layerbytes", path("text.is")}, 1, "text.is: "},
  };
  for (const auto& c : cases) {
    const ToolRun bad = orvtool(c.args);
    EXPECT_EQ(bad.status, c.status) << c.message;
    EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "") << "no sum of part of the sets";
  }
}

TEST_F(OrvtoolImageSetTest, RefusesPngsOfMoreThan8192PixelsASide) {
  const std::string dir = path("big") + "/";
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  writeContent(dir + "wide.png", transparentPng(8193, 1));
  writeContent(dir + "tall.png", transparentPng(1, 8193));
  writeContent(dir + "edge.png", transparentPng(8192, 2));
  for (const char* name : {"wide.png", "tall.png"}) {
    writeContent(dir + "set.txt", std::string("image ") + name + " 0 -1 1.0\n");
    const ToolRun run = orvtool({"is", dir, path("big.is")});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_NE(run.err.find("more than 8192 a side"), std::string::npos) << run.err;
    EXPECT_EQ(contentOf(path("big.is")), "");
  }
  writeContent(dir + "set.txt", "image edge.png 0 -1 1.0\n");
  const ToolRun edge = orvtool({"is", dir, path("big.is")});
  EXPECT_EQ(edge.status, 0) << edge.err;
}

TEST_F(OrvtoolImageSetTest, RefusesBadLinesWithOneLineErrors) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"image mask.png 0 255\n", "set.txt:1: an image is:"},
      {"image mask.png 0 255 1.5\n", "set.txt:1: a layer is:"},
      {"image mask.png 0 256 1.0\n", "set.txt:1: a layer is:"},
      {"image mask.png x 0 1.0\n", "set.txt:1: a layer is:"},
      {"\n# fine\nimage nope.png 0 0 1.0\n", "set.txt:3: nope.png:"},
      {"image set.txt 0 0 1.0\n", "set.txt:1: set.txt:"},
      {"image mask.png 0 0 1.0\nrange A 0 1\n", "set.txt:2: range 'A' ends after the last image"},
      {"range A 1 0\n", "set.txt:1: a range is:"},
      {"image mask.png 0 0 1.0\nrange A 0 0\nrange A 0 0\n", "set.txt:3: range 'A' is defined twice"},
      {"picture mask.png\n", "set.txt:1: unknown record 'picture'"},
  };
  for (const auto& c : cases) {
    const std::string dir = folderWith(c.text);
    const ToolRun run = orvtool({"is", dir, path("bad.is")});
    EXPECT_EQ(run.status, 1) << c.text;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.text << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(contentOf(path("bad.is")), "") << "nothing written";
  }
  EXPECT_EQ(orvtool({"is", path("missing") + "/", path("bad.is")}).status, 1);
}

TEST_F(OrvtoolImageSetTest, BakesAFontAndDumpsIt) {
  const std::string ttf = ORV_DEJAVU_DIR "/DejaVuSans.ttf";
  const ToolRun baked = orvtool({"fnt", ttf, "9", path("f.fnt")});
  ASSERT_EQ(baked.status, 0) << baked.err;
  ASSERT_EQ(orvtool({"fnt", ttf, "9", path("g.fnt")}).status, 0);
  EXPECT_EQ(contentOf(path("f.fnt")), contentOf(path("g.fnt"))) << "the same bytes twice";
  const ToolRun dumped = orvtool({"dump", path("f.fnt")});
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  EXPECT_EQ(dumped.out.rfind("images 256\nimage 0 layers 0\n", 0), 0u) << dumped.out.substr(0, 200);
  // Each glyph at scale 1, then at scale 2 (hinted at twice the size).
  EXPECT_NE(dumped.out.find("image 65 layers 2\n  layer slot=0 scale=1 "), std::string::npos);
  EXPECT_NE(dumped.out.find("  layer slot=0 scale=2 "), std::string::npos);
  EXPECT_NE(dumped.out.find("format=1 encoded=0 sample=255 "), std::string::npos);
  EXPECT_NE(dumped.out.find("\nmetrics ascent="), std::string::npos);

  EXPECT_EQ(orvtool({"fnt", path("nothing.ttf"), "9", path("h.fnt")}).status, 1);
  EXPECT_EQ(orvtool({"fnt", ttf, "0", path("h.fnt")}).status, 2);
  writeContent(path("broken.fnt"), contentOf(path("f.fnt")).substr(0, 100));
  const ToolRun bad = orvtool({"dump", path("broken.fnt")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("broken.fnt: "), std::string::npos) << bad.err;
}

// The dump's block of image i (its "image" line and its layers).
std::string imageBlock(const std::string& dump, int i) {
  const std::string head = "image " + std::to_string(i) + " layers";
  const size_t start = dump.find(head);
  if (start == std::string::npos)
    return "";
  const size_t end = dump.find("\nimage ", start + 1);
  return dump.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST_F(OrvtoolImageSetTest, APictureReplacesOneGlyphAndLeavesTheOthers) {
  const std::string ttf = ORV_DEJAVU_DIR "/DejaVuSans.ttf";
  const std::string icon = kRender + "/trim/close.png"; // 20 x 20, drawn at scale 2
  ASSERT_EQ(orvtool({"fnt", ttf, "11", path("base.fnt")}).status, 0);
  const ToolRun baked = orvtool({"fnt", ttf, "11", path("button.fnt"), "--replace", "96=" + icon});
  ASSERT_EQ(baked.status, 0) << baked.err;
  const std::string base = orvtool({"dump", path("base.fnt")}).out;
  const std::string button = orvtool({"dump", path("button.fnt")}).out;
  for (int i = 0; i < 256; ++i) {
    if (i != 96) {
      EXPECT_EQ(imageBlock(button, i), imageBlock(base, i)) << "glyph " << i;
    }
  }
  const std::string glyph = imageBlock(button, 96);
  EXPECT_NE(glyph.find("layers 2\n  layer slot=0 scale=1 size=10x10 offset=0,-10 "), std::string::npos) << glyph;
  EXPECT_NE(glyph.find("advance=11 "), std::string::npos) << glyph;
  EXPECT_NE(glyph.find("  layer slot=0 scale=2 size=20x20 offset=0,-20 "), std::string::npos) << glyph;
  EXPECT_NE(glyph.find("advance=21 "), std::string::npos) << glyph;
  EXPECT_EQ(button.substr(button.find("\nmetrics")), base.substr(base.find("\nmetrics")));

  // The 2.0 layer is the PNG's alpha; the 1.0 layer its 2 : 1 copy as the
  // editor scales layers.
  const std::string dir = path("icon") + "/";
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "' && cp " + icon + " '" + dir + "'").c_str()), 0);
  writeContent(dir + "set.txt", "image close.png 0 -1 2.0\n");
  ASSERT_EQ(orvtool({"is", dir, path("icon.is"), "--no-trim"}).status, 0);
  CFont font;
  CImageSet packed;
  CByteArray bytes;
  std::string text = contentOf(path("button.fnt"));
  bytes.assign(text.data(), int32_t(text.size()));
  ASSERT_EQ(font.loadMemory(bytes), nullptr);
  text = contentOf(path("icon.is"));
  bytes.assign(text.data(), int32_t(text.size()));
  ASSERT_EQ(packed.loadMemory(bytes), nullptr);
  const CImageLayerData& one = font.images.image(96)->layer(0)->data;
  const CImageLayerData& two = font.images.image(96)->layer(1)->data;
  const CImageLayerData& png = packed.image(0)->layer(0)->data;
  ASSERT_EQ(png.width * png.height, 400);
  for (int32_t i = 0; i < 400; ++i)
    ASSERT_EQ(two.pixels[i], png.pixels[2 * i + 1]) << i;
  std::vector<uint8_t> scaled(100);
  resampleLayerPixels(two.pixels.data(), 20, 20, 1, 0, 0, 0.5, scaled.data(), 10, 10);
  for (int32_t i = 0; i < 100; ++i)
    EXPECT_EQ(one.pixels[i], scaled[size_t(i)]) << i;
}

TEST_F(OrvtoolImageSetTest, RefusesAReplacementOutsideTheCodesOrWithoutAlpha) {
  const std::string ttf = ORV_DEJAVU_DIR "/DejaVuSans.ttf";
  const struct {
    std::string replace;
    int status;
    const char* message;
  } cases[] = {
      {"31=" + kRender + "/trim/close.png", 2, "CODE 32 to 255"},
      {"256=" + kRender + "/trim/close.png", 2, "CODE 32 to 255"},
      {"96", 2, "CODE=PNG"},
      {"x=" + kRender + "/trim/close.png", 2, "CODE=PNG"},
      {"96=" + kFixtures + "/fixture/mask.png", 1, "has no alpha"},
      {"96=" + path("nothing.png"), 1, "nothing.png"},
  };
  for (const auto& c : cases) {
    const ToolRun run = orvtool({"fnt", ttf, "11", path("r.fnt"), "--replace", c.replace});
    EXPECT_EQ(run.status, c.status) << c.replace << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.replace << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(contentOf(path("r.fnt")), "") << "nothing written";
  }
}

} // namespace
} // namespace orv::test
