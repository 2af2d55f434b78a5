#include "Core/CString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace orv {
namespace {

// A 32-bit string holding the given codes.
CString wide(const std::vector<uint32_t>& codes) {
  std::vector<uint32_t> z(codes);
  z.push_back(0);
  CString s;
  s.setWide(z.data());
  return s;
}

// The plain string's characters in the given width.
CString make(const char* text, bool asWide) {
  if (!asWide)
    return CString(text);
  std::vector<uint32_t> codes;
  for (const char* p = text; *p; ++p)
    codes.push_back(uint8_t(*p));
  return wide(codes);
}

std::vector<uint32_t> codesOf(const CString& s) {
  std::vector<uint32_t> out;
  for (int32_t i = 0; i < s.length(); ++i)
    out.push_back(s.charAt(i));
  return out;
}

std::vector<uint32_t> codesOf(const char* text) {
  std::vector<uint32_t> out;
  for (const char* p = text; *p; ++p)
    out.push_back(uint8_t(*p));
  return out;
}

// Content, terminator and width in one go.
void expectText(const CString& s, const char* text, bool asWide) {
  EXPECT_EQ(codesOf(s), codesOf(text));
  EXPECT_EQ(s.isWide(), asWide);
  EXPECT_EQ(s.charAt(s.length()), 0u);
}

int sign(int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// ---------------------------------------------------------------- storage

TEST(CStringStorage, DefaultIsEmptyNarrowInline) {
  CString s;
  EXPECT_EQ(s.length(), 0);
  EXPECT_FALSE(s.isWide());
  EXPECT_TRUE(s.isInline());
  EXPECT_STREQ(s.narrowData(), "");
}

struct GrowthStep {
  int32_t length;   // length at which the string first has this capacity
  int32_t capacity; // 0: still inline
};

// Appends one character at a time and records each storage change.
std::vector<GrowthStep> growthOf(bool asWide, int32_t upTo) {
  CString s = make("", asWide);
  std::vector<GrowthStep> steps;
  int32_t last = 0;
  for (int32_t n = 1; n <= upTo; ++n) {
    s.appendChar(char('a' + n % 26));
    const int32_t cap = s.isInline() ? 0 : s.capacity();
    EXPECT_GE(cap, last) << "shrank at length " << n;
    if (cap != last)
      steps.push_back({n, cap});
    last = cap;
    EXPECT_EQ(s.length(), n);
    EXPECT_EQ(s.charAt(n), 0u);
  }
  // Content survives every move.
  for (int32_t i = 0; i < upTo; ++i)
    EXPECT_EQ(s.charAt(i), uint32_t('a' + (i + 1) % 26));
  EXPECT_EQ(s.isWide(), asWide);
  return steps;
}

TEST(CStringStorage, GrowthSequences) {
  struct Case {
    bool wide;
    int32_t upTo;
    std::vector<GrowthStep> steps;
  } cases[] = {
      {false, 206, {{27, 28}, {28, 44}, {44, 64}, {64, 89}, {89, 120}, {120, 159}, {159, 207}}},
      {true, 100, {{6, 28}, {7, 68}, {17, 120}, {30, 184}, {46, 264}, {66, 364}, {91, 488}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wide ? "32-bit" : "8-bit");
    const std::vector<GrowthStep> got = growthOf(c.wide, c.upTo);
    ASSERT_EQ(got.size(), c.steps.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].length, c.steps[i].length) << "step " << i;
      EXPECT_EQ(got[i].capacity, c.steps[i].capacity) << "step " << i;
    }
  }
}

TEST(CStringStorage, InlineLimitAndExactSizing) {
  struct Case {
    bool wide;
    int32_t length;
    bool inlined;
    int32_t capacity;
  } cases[] = {
      {false, 26, true, 0}, {false, 27, false, 28}, {false, 100, false, 101},
      {true, 5, true, 0},   {true, 6, false, 28},   {true, 40, false, 164},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.wide ? "32-bit " : "8-bit ") << c.length);
    const std::string text(size_t(c.length), 'x');
    const CString s = make(text.c_str(), c.wide);
    EXPECT_EQ(s.isInline(), c.inlined);
    if (!c.inlined) {
      EXPECT_EQ(s.capacity(), c.capacity);
    }
    const CString copy(s);
    EXPECT_EQ(copy.isInline(), c.inlined);
    if (!c.inlined) {
      EXPECT_EQ(copy.capacity(), c.capacity);
    }
    EXPECT_TRUE(copy == s);
  }
}

TEST(CStringStorage, CopyDropsSlackAndBlocksNeverShrink) {
  CString grown;
  for (int i = 0; i < 30; ++i)
    grown.appendChar('a');
  ASSERT_EQ(grown.capacity(), 44);
  const CString copy(grown);
  EXPECT_EQ(copy.capacity(), 31);

  // Shortened below the inline size: still the block, and a copy goes inline.
  grown.setLength(3, true);
  EXPECT_FALSE(grown.isInline());
  EXPECT_EQ(grown.capacity(), 44);
  EXPECT_TRUE(CString(grown).isInline());
  expectText(grown, "aaa", false);

  CString big;
  big.setLength(199, false);
  ASSERT_EQ(big.capacity(), 200);
  big = CString("abc");
  EXPECT_EQ(big.capacity(), 200);
  big.assignNarrow("xy");
  EXPECT_EQ(big.capacity(), 200);
  expectText(big, "xy", false);
  big = wide({1, 2, 3});
  EXPECT_EQ(big.capacity(), 200);
  EXPECT_FALSE(big.isInline());
  EXPECT_TRUE(big.isWide());
}

// ---------------------------------------------------------------- widths

TEST(CStringWidth, WideningAndNarrowing) {
  CString s("abc");
  s.append(wide({0x263A}));
  EXPECT_EQ(codesOf(s), (std::vector<uint32_t>{97, 98, 99, 0x263A}));
  EXPECT_TRUE(s.isWide());

  CString n = CString::copyNarrow(s);
  EXPECT_FALSE(n.isWide());
  EXPECT_EQ(codesOf(n), (std::vector<uint32_t>{97, 98, 99, 0x3A}));

  // Assigning 8-bit text makes a 32-bit string 8-bit; wide text the other way.
  s = CString("xyz");
  expectText(s, "xyz", false);
  s = make("pq", true);
  expectText(s, "pq", true);
  s.assignNarrow("plain");
  expectText(s, "plain", false);

  // A 32-bit string of small codes stays 32-bit through appends and mids.
  CString w = make("hello", true);
  w.append(CString(" world"));
  expectText(w, "hello world", true);
  expectText(w.mid(6, -1), "world", true);
  expectText(w + "!", "hello world!", true);
  expectText(CString(">", w), ">hello world", true);
  expectText(CString(">", CString("x")), ">x", false);

  // Storing a large code widens in place.
  CString c("ab");
  c.setCharAt(1, 0x1F600);
  EXPECT_EQ(codesOf(c), (std::vector<uint32_t>{'a', 0x1F600}));
  EXPECT_TRUE(c.isWide());
}

TEST(CStringWidth, MakeWideMovesToAnExactBlockAndNarrowKeepsIt) {
  CString s("0123456789"); // 11 bytes inline; 44 bytes wide
  s.makeWide(s.length());
  EXPECT_FALSE(s.isInline());
  EXPECT_EQ(s.capacity(), 44);
  expectText(s, "0123456789", true);
  s.makeNarrow();
  EXPECT_EQ(s.capacity(), 44);
  EXPECT_FALSE(s.isInline());
  expectText(s, "0123456789", false);

  CString small("abc");
  small.makeWide(small.length());
  EXPECT_TRUE(small.isInline());
  expectText(small, "abc", true);

  CString empty;
  empty.makeWide(0);
  expectText(empty, "", true);
  EXPECT_TRUE(empty == CString());
}

TEST(CStringWidth, SetWideIsAlwaysWideAndExact) {
  const CString s = wide({'a', 'b'});
  EXPECT_TRUE(s.isWide());
  EXPECT_TRUE(s.isInline());
  const CString l = wide(std::vector<uint32_t>(9, 'q'));
  EXPECT_EQ(l.capacity(), 40);
}

// ---------------------------------------------------------------- comparison

TEST(CStringCompare, OrderAcrossWidths) {
  struct Case {
    std::vector<uint32_t> a, b;
    int expected;
  } cases[] = {
      {codesOf("ab"), codesOf("abc"), -1},
      {codesOf("abc"), codesOf("abd"), -1},
      {codesOf("abc"), codesOf("abc"), 0},
      {{}, {}, 0},
      {{}, codesOf("a"), -1},
      {{233}, {101}, 1}, // 'é' after 'e'
      {{255}, {0x263A}, -1},
      {{0x263A, 'a'}, {0x263A, 'b'}, -1},
      {codesOf("b"), codesOf("abc"), 1},
  };
  for (const Case& c : cases) {
    for (int widths = 0; widths < 4; ++widths) {
      const bool wa = widths & 1;
      const bool wb = widths & 2;
      // Codes above 255 only exist in 32-bit strings.
      bool fits = true;
      for (uint32_t u : c.a)
        fits = fits && (wa || u < 256);
      for (uint32_t u : c.b)
        fits = fits && (wb || u < 256);
      if (!fits)
        continue;
      auto build = [](const std::vector<uint32_t>& codes, bool w) {
        if (w)
          return wide(codes);
        std::string bytes;
        for (uint32_t u : codes)
          bytes += char(u);
        return CString(bytes.c_str());
      };
      const CString a = build(c.a, wa);
      const CString b = build(c.b, wb);
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << " widths " << widths);
      EXPECT_EQ(sign(CString::compare(a, b)), c.expected);
      EXPECT_EQ(sign(CString::compare(b, a)), -c.expected);
      EXPECT_EQ(a == b, c.expected == 0);
      EXPECT_EQ(a != b, c.expected != 0);
      if (wa != wb) {
        // Mixed widths give exactly -1, 0 or +1.
        EXPECT_EQ(CString::compare(a, b), c.expected);
      }
    }
  }
}

TEST(CStringCompare, PlainStrings) {
  struct Case {
    const char* s;
    const char* plain;
    bool equal;
  } cases[] = {
      {"abc", "abc", true}, {"abc", "abcd", false}, {"abcd", "abc", false},
      {"", "", true},       {"\xe9", "\xe9", true}, {"abc", "abC", false},
  };
  for (const Case& c : cases) {
    for (bool w : {false, true}) {
      SCOPED_TRACE(testing::Message() << '"' << c.s << "\" vs \"" << c.plain << '"' << (w ? " 32-bit" : ""));
      const CString s = make(c.s, w);
      EXPECT_EQ(s.isEqual(c.plain), c.equal);
      EXPECT_EQ(s.compare(c.plain), !c.equal);
      EXPECT_EQ(s == c.plain, c.equal);
    }
  }
  EXPECT_FALSE(wide({0x141}).isEqual("A")); // low byte 0x41 must not count
}

// ---------------------------------------------------------------- appending

TEST(CStringAppend, ToItself) {
  struct Case {
    const char* text;
    bool wide;
  } cases[] = {{"", false}, {"abc", false}, {"abcdefghijklmnopqrstu", false}, // 42 moves to a block
               {"ab", true}, {"abcd", true}};                                   // 8 wide units move
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CString s = make(c.text, c.wide);
    s.append(s);
    const std::string twice = std::string(c.text) + c.text;
    expectText(s, twice.c_str(), c.wide);
    s += s;
    const std::string four = twice + twice;
    expectText(s, four.c_str(), c.wide);
  }

  // Plain text taken from the string itself.
  CString p("abcdefghijklmnopqrstuvwxyz"); // 26: the append must leave inline storage
  p.append(p.narrowData() + 20);
  expectText(p, "abcdefghijklmnopqrstuvwxyzuvwxyz", false);
  p.assignNarrow(p.narrowData() + 26);
  expectText(p, "uvwxyz", false);
  p.replaceRange(0, 1, p);
  expectText(p, "uvwxyzvwxyz", false);
}

// Plain text from the string's own units, appended where it fits without a move.
TEST(CStringAppend, OwnTextThatFits) {
  CString s("abcdef");
  s.append(s.narrowData() + 2);
  expectText(s, "abcdefcdef", false);
  EXPECT_TRUE(s.isInline());
  CString big("abcdefghijklmnopqrstuvwxyz0123");
  big.setLength(0, false);
  big.append("abcdefgh");
  big.append(big.narrowData() + 4);
  expectText(big, "abcdefghefgh", false);
  EXPECT_EQ(big.capacity(), 31);
}

TEST(CStringAppend, AppendCharAndPlain) {
  CString s = make("a", true);
  s.appendChar('/');
  s.append("b\xe9");
  EXPECT_EQ(codesOf(s), (std::vector<uint32_t>{'a', '/', 'b', 0xE9}));
  CString n("x");
  n.appendChar('.');
  n += "y";
  expectText(n, "x.y", false);
  expectText(CString("ab") + "cd", "abcd", false);
}

TEST(CStringAppend, RandomEditsMatchAModel) {
  // Random appends, assignments, replacements and cuts against a u32string.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  auto randomText = [&](bool asWide) {
    std::vector<uint32_t> codes;
    const uint32_t n = next(40);
    for (uint32_t i = 0; i < n; ++i)
      codes.push_back(asWide && next(4) == 0 ? 0x100 + next(0x1000) : 'a' + next(3));
    return codes;
  };
  auto build = [](const std::vector<uint32_t>& codes, bool asWide) {
    if (asWide)
      return wide(codes);
    std::string bytes;
    for (uint32_t u : codes)
      bytes += char(u);
    return CString(bytes.c_str());
  };
  CString s;
  std::u32string model;
  for (int step = 0; step < 3000; ++step) {
    const bool w = next(3) == 0;
    const std::vector<uint32_t> codes = randomText(w);
    const CString other = build(codes, w);
    const std::u32string text(codes.begin(), codes.end());
    const int32_t len = int32_t(model.size());
    switch (next(6)) {
    case 0:
      s.append(other);
      model += text;
      break;
    case 1:
      s = other;
      model = text;
      break;
    case 2: {
      const int32_t start = int32_t(next(uint32_t(len) + 2));
      const int32_t count = int32_t(next(6));
      s.replaceRange(start, count, other);
      if (start >= len)
        model += text;
      else
        model.replace(size_t(start), size_t(count), text);
      break;
    }
    case 3: {
      const int32_t start = int32_t(next(uint32_t(len) + 1));
      s = s.mid(start, -1);
      model = start < len ? model.substr(size_t(start)) : std::u32string();
      break;
    }
    case 4:
      if (len < 200) {
        s.append(s);
        model += model;
      }
      break;
    default: {
      const int32_t found = s.find(other, 0);
      const size_t expected = text.empty() ? std::u32string::npos : model.find(text);
      EXPECT_EQ(found, expected == std::u32string::npos ? -1 : int32_t(expected));
      const size_t expectedLast = text.empty() ? std::u32string::npos : model.rfind(text);
      EXPECT_EQ(s.findLast(other, -1), expectedLast == std::u32string::npos ? -1 : int32_t(expectedLast));
      break;
    }
    }
    ASSERT_EQ(s.length(), int32_t(model.size())) << "step " << step;
    for (int32_t i = 0; i <= s.length(); ++i)
      ASSERT_EQ(s.charAt(i), i < s.length() ? uint32_t(model[size_t(i)]) : 0u) << "step " << step;
    ASSERT_EQ(CString::compare(s, build(std::vector<uint32_t>(model.begin(), model.end()), true)), 0);
  }
}

// ---------------------------------------------------------------- substrings

TEST(CStringEdit, MidFindFindLast) {
  for (bool w : {false, true}) {
    SCOPED_TRACE(w ? "32-bit" : "8-bit");
    const CString h = make("hello", w);
    expectText(h.mid(2, -1), "llo", w);
    expectText(h.mid(2, 10), "llo", w);
    expectText(h.mid(1, 2), "el", w);
    expectText(h.mid(5, 1), "", false);
    expectText(h.mid(1, 0), "", false);
    expectText(h.mid(9, 1), "", false);

    for (bool pw : {false, true}) {
      SCOPED_TRACE(pw ? "32-bit pattern" : "8-bit pattern");
      struct Case {
        const char* pattern;
        int32_t from;
        int32_t find;
        int32_t findLast;
      } cases[] = {
          {"l", 0, 2, -1}, {"l", -1, -1, 3}, {"l", 5, -1, 3}, {"", 0, -1, -1}, {"lo", 1, 3, -1},
          {"he", 1, -1, 0}, {"hello", 0, 0, 0}, {"hellox", 0, -1, -1}, {"l", 3, 3, 3}, {"o", 4, 4, 4},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " from " << c.from);
        const CString p = make(c.pattern, pw);
        if (c.from >= 0) {
          EXPECT_EQ(h.find(p, c.from), c.find);
        }
        EXPECT_EQ(h.findLast(p, c.from), c.findLast);
      }
    }
  }
  // Positions are in characters, not bytes.
  const CString w = wide({0x263A, 'a', 0x263A, 'a'});
  EXPECT_EQ(w.find(CString("a"), 2), 3);
  EXPECT_EQ(w.find(wide({0x263A}), 1), 2);
  EXPECT_EQ(w.findLast(CString("a"), -1), 3);
  EXPECT_EQ(CString("abc").find(wide({0x263A}), 0), -1);
}

TEST(CStringEdit, ReplaceAndSplit) {
  for (bool w : {false, true}) {
    SCOPED_TRACE(w ? "32-bit" : "8-bit");
    CString s = make("hello", w);
    s.replaceRange(1, 3, "EL");
    expectText(s, "hELo", w);
    s = make("hello", w);
    s.replaceRange(10, 0, CString("x"));
    expectText(s, "hellox", w);
    s = make("hello", w);
    s.replaceRange(0, 5, "");
    expectText(s, "", w);

    struct Case {
      const char* text;
      const char* what;
      const char* with;
      const char* result;
    } cases[] = {
        {"aba", "a", "aa", "aabaa"}, {"aaaa", "aa", "b", "bb"},  {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},     {"a.b.c", ".", "", "abc"}, {"xAx", "a", "b", "xAx"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      CString t = make(c.text, w);
      t.replaceAll(c.what, c.with);
      expectText(t, c.result, w);
    }
  }
  CString t("abcabc");
  t.replaceAll(t.narrowData() + 4, "-"); // "bc" read from the string being changed
  expectText(t, "a-a-", false);

  struct Split {
    const char* text;
    const char* prefix;
    const char* rest;
  } splits[] = {{"abc:Default", "abc", "Default"}, {"abc", "", "abc"}, {":x", "", "x"}, {"a:b:c", "a", "b:c"}};
  for (const Split& c : splits) {
    SCOPED_TRACE(c.text);
    CString prefix("old prefix");
    CString rest;
    CString(c.text).splitAt(prefix, rest);
    expectText(prefix, c.prefix, false);
    expectText(rest, c.rest, false);
  }
}

TEST(CStringEdit, TrimAndLower) {
  for (bool w : {false, true}) {
    SCOPED_TRACE(w ? "32-bit" : "8-bit");
    expectText(make(" \t a b \r\n", w).trim(), "a b", w);
    expectText(make(" \t\r\n ", w).trim(), "", false);
    expectText(make("", w).trim(), "", false);
    expectText(make("\va\f", w).trim(), "\va\f", w);
    expectText(make("ABC-xyz", w).toLower(), "abc-xyz", w);
    expectText(make("\xc9Z", w).toLower(), "\xc9z", w); // 201 stays
  }
  EXPECT_EQ(codesOf(wide({0x100, 'Q'}).toLower()), (std::vector<uint32_t>{0x100, 'q'}));
}

// ---------------------------------------------------------------- parsing and formatting

struct WildcardCase {
  const char* text;
  const char* pattern;
  bool match;
};
const WildcardCase kWildcards[] = {
    {"a.cpf", "*.cpf", true},  {".cpf", "*.cpf", true},   {"a.cpfx", "*.cpf", false}, {"abc", "a?c", true},
    {"ac", "a?c", false},      {"", "*", true},           {"abc", "A*", false},       {"abx", "**x", true},
    {"aby", "**x", false},     {"", "*?", false},         {"a", "*?", true},          {"", "", true},
    {"a", "", false},          {"abc", "abc", true},      {"abcabd", "*abd", true},   {"abcab", "*ab?", false},
    {"mississippi", "m*iss*ppi", true},                   {"mississippi", "m*iss*x*", false},
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*a*a*b", false},
};

struct IntCase {
  const char* text;
  bool ok;
  int32_t value; // with default -99
};
const IntCase kInts[] = {
    {"42", true, 42},   {"-7", true, -7},          {"007", true, 7},       {"#ff", true, 255},  {"$FF", true, 255},
    {"0xff", true, 255}, {"0XfF", true, 255},      {"-#10", true, -16},    {"4294967295", true, -1},
    {"0", true, 0},      {"-0", true, 0},          {"00", true, 0},        {"-0x10", true, -16},
    {"2147483647", true, 2147483647},              {"-2147483648", true, -2147483647 - 1},
    {"", false, -99},    {"-", false, -99},        {"#", false, -99},      {"0x", false, -99},
    {"+5", false, -99},  {" 5", false, -99},       {"5 ", false, -99},     {"12.0", false, -99},
    {"1e3", false, -99}, {"--5", false, -99},      {"12a", false, -99},    {"#fg", false, -99},
    {"0x-1", false, -99},
};

struct RealCase {
  const char* text;
  bool ok;
  double value;
};
const RealCase kReals[] = {
    {"1.5", true, 1.5},    {"1,5", true, 1.5},     {"1,000", true, 1.0},   {".5", true, 0.5},
    {"-.5", true, -0.5},   {"1e3", true, 1000},    {"1E+3", true, 1000},   {"2.5e-1", true, 0.25},
    {"+2", true, 2},       {"0.3", true, 0.3},     {"123456789.125", true, 123456789.125},
    {"1e400", true, INFINITY}, {"1e-400", true, 0}, {"0e999999999999", true, 0},
    {"5.", false, 5},      {"5.e3", false, 5},     {"1.5x", false, 1},     {"1e2x", false, 100},
    {"e5", false, 0},      {"", false, 0},         {" 1", false, 0},       {"1 ", false, 1},
    {"1e", false, 1},      {"1.5e", false, 1.5},   {"1.5e+", false, 1.5},  {".", false, 0},
    {"-", false, 0},       {"1.2.3", false, 1},    {"1,5,", false, 1},
};

struct BoolCase {
  const char* text;
  bool ok;
  bool value; // with default true
};
const BoolCase kBools[] = {
    {"0", true, false},    {"false", true, false}, {"1", true, true},  {"true", true, true},
    {"2", true, true},     {"-0.5", true, true},   {"0.4", true, false}, {"0,5", true, true},
    {"True", false, true}, {"yes", false, true},   {"", false, true},  {"FALSE", false, true},
};

struct IntFormatCase {
  int64_t value;
  int32_t minDigits;
  int32_t radix;
  const char* text;
};
const IntFormatCase kInt32Formats[] = {
    {0, 0, 10, "0"},       {-5, 3, 10, "-05"},     {5, 3, 10, "005"},       {255, 0, 16, "FF"},
    {-2147483647 - 1, 0, 10, "-2147483648"},       {2147483647, 0, 10, "2147483647"},
    {-1, 0, 16, "-1"},     {35, 0, 36, "Z"},       {5, 0, 2, "101"},        {-5, 0, 10, "-5"},
    {12, 1, 10, "12"},     {-12, 2, 10, "-12"},    {7, -3, 10, "7"},
};

struct FixedCase {
  int64_t scaled;
  int32_t decimals;
  const char* text;
};
const FixedCase kFixed[] = {
    {12345, 2, "123.45"}, {100, 1, "10.0"},    {45, 2, "0.45"},       {5, 3, "0.005"},
    {0, 2, "0.00"},       {-1250, 4, "-0.1250"}, {-5, 1, "-0.5"},     {7, 4, "0.0007"},
    {7, 2, "0.07"},       {10, 1, "1.0"},      {-9223372036854775807 - 1, 4, "-922337203685477.5808"},
    {1, 20, "0.00000000000000000001"},
};

void expectParsingAndFormatting() {
  for (const WildcardCase& c : kWildcards) {
    for (int widths = 0; widths < 4; ++widths) {
      SCOPED_TRACE(testing::Message() << '"' << c.text << "\" ~ \"" << c.pattern << "\" widths " << widths);
      EXPECT_EQ(make(c.text, widths & 1).matchesWildcard(make(c.pattern, widths & 2)), c.match);
    }
  }
  for (const IntCase& c : kInts) {
    for (bool w : {false, true}) {
      SCOPED_TRACE(testing::Message() << "toInt \"" << c.text << '"' << (w ? " 32-bit" : ""));
      bool ok = !c.ok;
      EXPECT_EQ(make(c.text, w).toInt(-99, &ok), c.value);
      EXPECT_EQ(ok, c.ok);
      EXPECT_EQ(make(c.text, w).toInt(-99, nullptr), c.value);
    }
  }
  for (const RealCase& c : kReals) {
    for (bool w : {false, true}) {
      SCOPED_TRACE(testing::Message() << "toDouble \"" << c.text << '"' << (w ? " 32-bit" : ""));
      bool ok = !c.ok;
      const double v = make(c.text, w).toDouble(&ok);
      EXPECT_EQ(v, c.value); // exact: the nearest double of the text
      EXPECT_EQ(ok, c.ok);
    }
    bool ok = !c.ok;
    EXPECT_EQ(CString::toDoubleNarrow(c.text, &ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  for (const BoolCase& c : kBools) {
    for (bool w : {false, true}) {
      SCOPED_TRACE(testing::Message() << "toBool \"" << c.text << '"' << (w ? " 32-bit" : ""));
      bool ok = !c.ok;
      EXPECT_EQ(make(c.text, w).toBool(true, &ok), c.value);
      EXPECT_EQ(ok, c.ok);
    }
  }
  for (const IntFormatCase& c : kInt32Formats) {
    const CString s = CString::fromInt(int32_t(c.value), c.minDigits, c.radix);
    expectText(s, c.text, false);
    const CString s64 = CString::fromInt64(c.value, c.minDigits, c.radix);
    expectText(s64, c.text, false);
  }
  expectText(CString::fromInt64(-9223372036854775807 - 1, 0, 10), "-9223372036854775808", false);
  expectText(CString::fromInt64(9223372036854775807, 0, 10), "9223372036854775807", false);
  expectText(CString::fromInt16(-32768, 0, 10), "-32768", false);
  expectText(CString::fromInt16(255, 4, 16), "00FF", false);
  for (const FixedCase& c : kFixed) {
    SCOPED_TRACE(testing::Message() << "formatFixed " << c.scaled << ", " << c.decimals);
    expectText(CString::formatFixed(c.scaled, c.decimals), c.text, false);
  }
}

TEST(CStringNumbers, ParsingAndFormatting) { expectParsingAndFormatting(); }

TEST(CStringNumbers, Details) {
  // '-0' keeps its sign; the fraction is summed before the exponent applies.
  bool ok = false;
  const double negZero = CString("-0").toDouble(&ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(negZero, 0.0);
  EXPECT_TRUE(std::signbit(negZero));

  // Long digit runs are read in full.
  std::string longText = "0." + std::string(300, '0') + "15";
  EXPECT_EQ(CString(longText.c_str()).toDouble(&ok), 1.5e-301);
  EXPECT_TRUE(ok);
  std::string huge(400, '9');
  EXPECT_EQ(CString(huge.c_str()).toDouble(&ok), INFINITY);
  EXPECT_TRUE(ok);

  // A zero unit inside the text is not part of a number.
  CString embedded("12");
  embedded.append(CString("x"));
  embedded.narrowBuffer()[2] = 0;
  EXPECT_EQ(embedded.toDouble(&ok), 12.0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(embedded.toInt(-1, &ok), -1);
  EXPECT_FALSE(ok);

  // Non-ASCII digits are not digits.
  EXPECT_EQ(wide({0xFF11}).toInt(-3, &ok), -3); // fullwidth '1'
  EXPECT_FALSE(ok);

  // Formatted numbers are exactly sized 8-bit strings.
  const CString longNumber = CString::fromInt(7, 40, 10);
  EXPECT_EQ(longNumber.length(), 40);
  EXPECT_EQ(longNumber.capacity(), 41);
  EXPECT_EQ(CString::fromInt(1, 500, 10).length(), 129);
}

// The same results with a decimal-comma locale in force.
class CStringLocale : public testing::Test {
protected:
  void SetUp() override {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
      GTEST_SKIP() << "locale de_DE.UTF-8 not available (run through ./test.sh, which sets LOCPATH)";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    ASSERT_STREQ(buf, "1,5") << "the locale is not a decimal-comma locale";
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(CStringLocale, ParsingAndFormattingIgnoreTheLocale) {
  expectParsingAndFormatting();
  // Lower-casing stays ASCII-only.
  expectText(CString("\xc4Z").toLower(), "\xc4z", false);
}

} // namespace
} // namespace orv
