// orvtool bank IN.xml OUT
//
// Compiles the XML source form of a preset bank into one "abnk" block, or
// of a bank list into one "alst" block.
//
// Source form:
//   <bank name="Bank" def-prefix="audio.modMain.">
//     <shared> entries every preset holds </shared>   (optional, once)
//     <preset name="5k2w:Default"> its own entries </preset>
//   </bank>
// or a list of such banks, kept in order; a bank without def-prefix takes
// the list's:
//   <banklist def-prefix="audio.modMain.io-params.">
//     <bank name=""> ... </bank>
//   </banklist>
// An entry is <number key="K" values="V" [element-size="N"] [def="D"]/>,
// <string key="K" values="V" [def="D"]/> or <bytes key="K" values="V"
// [def="D"]/>. Its blob names the definition D, by default def-prefix
// followed by K, and holds a storage record of the values: ";" starts the
// next group, "," the next element; the components of a number element are
// separated by blanks; in string values "\" takes the next character as it
// is; a bytes element is hexadecimal text (two digits a byte, blanks
// between bytes allowed; empty for no bytes). A key appears once per preset,
// shared entries included. Presets keep their order; entries are written in
// key order.
//
// <palette key="K" [def="D"]> holds <color name="N" [tone="RRGGBB"]
// brightness="B" contrast="C" opacity="O"/> children and stores one raw
// element: the palette record of those colours in their order (a colour
// without a tone keeps its own). --palette-of NAME writes the named preset's
// palette record as it is, instead of the block.

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Audio/CAudioParamFormat.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioPresetBankList.h"
#include "Core/CArguments.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CWriteSeqBuffer.h"
#include "ToolCommand.h"
#include "UI/CPaletteRecord.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {

constexpr const char* kWho = "orvtool bank";
constexpr int32_t kMaxElementSize = 64;
// Largest bytes element.
constexpr size_t kMaxRawBytes = size_t(16) << 20;

// Splits text at unescaped separators; with escapes, "\" takes the next
// character as it is (and is dropped).
std::vector<std::string> splitAt(const std::string& text, char separator, bool escapes) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (escapes && c == '\\' && i + 1 < text.size()) {
      // Kept escaped for the inner split; unescapeText drops the "\".
      pieces.back() += c;
      pieces.back() += text[++i];
    } else if (c == separator) {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

// The value of a hexadecimal digit, -1 for any other character.
int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::string unescapeText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size())
      ++i;
    out += text[i];
  }
  return out;
}

class CBankCompiler {
public:
  // A <bank> source fills banks with one bank; a <banklist> source with its
  // banks, and sets isList.
  bool compile(const std::string& source, const std::string& fileName, CAudioPresetBankList& banks,
               bool& isList);
  const std::string& error() const { return mError; }
  // The palette record of each preset (by name) that has a <palette> entry.
  const std::map<std::string, CByteArray>& palettes() const { return mPalettes; }

private:
  bool fail(std::ptrdiff_t offset, const std::string& message);
  bool fail(const pugi::xml_node& at, const std::string& message) { return fail(at.offset_debug(), message); }
  bool checkAttributes(const pugi::xml_node& node, const std::vector<const char*>& allowed,
                       const std::vector<const char*>& required);
  bool checkText(const pugi::xml_node& node, const std::string& text, const char* what);
  // The entries of a <shared> or <preset> element into preset.
  bool readEntries(const pugi::xml_node& parent, CAudioPreset& preset);
  bool makeBlob(const pugi::xml_node& entry, CByteArray& blob);
  bool numberValues(const pugi::xml_node& entry, const std::string& values, int32_t elementSize,
                    CAudioParamStorage& storage);
  bool stringValues(const pugi::xml_node& entry, const std::string& values, CAudioParamStorage& storage);
  bool bytesValues(const pugi::xml_node& entry, const std::string& values, CAudioParamStorage& storage);
  bool paletteValues(const pugi::xml_node& entry, CAudioParamStorage& storage);
  bool paletteNumber(const pugi::xml_node& color, const char* name, double& out);
  // A <bank> element; defPrefix stands when it has no def-prefix.
  bool compileBank(const pugi::xml_node& root, const std::string& defPrefix, CAudioPresetBank& bank);

  std::string mFileName;
  std::string mError;
  std::string mDefPrefix;
  std::vector<size_t> mLineStarts;
  std::map<std::string, CByteArray> mPalettes;
  CByteArray mLastPalette;
};

bool CBankCompiler::fail(std::ptrdiff_t offset, const std::string& message) {
  if (mError.empty()) {
    int32_t line = 0;
    if (offset >= 0)
      line = int32_t(std::upper_bound(mLineStarts.begin(), mLineStarts.end(), size_t(offset)) - mLineStarts.begin());
    mError = mFileName + ":" + std::to_string(line) + ": " + message;
  }
  return false;
}

bool CBankCompiler::checkAttributes(const pugi::xml_node& node, const std::vector<const char*>& allowed,
                                    const std::vector<const char*>& required) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const bool known = std::any_of(allowed.begin(), allowed.end(),
                                   [&](const char* name) { return std::strcmp(a.name(), name) == 0; });
    if (!known)
      return fail(node, std::string("<") + node.name() + "> has an unknown attribute '" + a.name() + "'");
  }
  for (const char* name : required)
    if (!node.attribute(name))
      return fail(node, std::string("<") + node.name() + "> has no " + name + " attribute");
  return true;
}

bool CBankCompiler::checkText(const pugi::xml_node& node, const std::string& text, const char* what) {
  if (text.size() > size_t(CInputStream::kMaxStringBytes))
    return fail(node, std::string(what) + " is longer than the " + std::to_string(CInputStream::kMaxStringBytes) +
                          " bytes a stream string may hold");
  return true;
}

bool CBankCompiler::numberValues(const pugi::xml_node& entry, const std::string& values, int32_t elementSize,
                                 CAudioParamStorage& storage) {
  const std::vector<std::string> groups = splitAt(values, ';', false);
  storage.setGroupCount(int32_t(groups.size()));
  for (size_t g = 0; g < groups.size(); ++g) {
    std::vector<double> numbers;
    for (const std::string& element : splitAt(groups[g], ',', false)) {
      std::vector<std::string> components;
      std::string piece;
      for (const char c : element + " ") {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
          if (!piece.empty())
            components.push_back(piece);
          piece.clear();
        } else {
          piece += c;
        }
      }
      if (components.empty())
        return fail(entry, "an element of group " + std::to_string(g) + " of '" + values + "' has no value");
      if (int32_t(components.size()) != elementSize)
        return fail(entry, "an element of group " + std::to_string(g) + " of '" + values + "' has " +
                               std::to_string(components.size()) + " components, not " +
                               std::to_string(elementSize));
      for (const std::string& text : components) {
        bool ok = false;
        const double value = CString(text.c_str()).toDouble(&ok);
        if (!ok || !std::isfinite(value))
          return fail(entry, "'" + text + "' is not a number");
        numbers.push_back(value);
      }
    }
    const int32_t count = int32_t(numbers.size()) / elementSize;
    storage.resizeGroup(int32_t(g), count);
    std::copy(numbers.begin(), numbers.end(), storage.getGroup(int32_t(g)));
  }
  return true;
}

bool CBankCompiler::stringValues(const pugi::xml_node& entry, const std::string& values,
                                 CAudioParamStorage& storage) {
  const std::vector<std::string> groups = splitAt(values, ';', true);
  storage.setGroupCount(int32_t(groups.size()));
  for (size_t g = 0; g < groups.size(); ++g) {
    const std::vector<std::string> elements = splitAt(groups[g], ',', true);
    storage.resizeGroup(int32_t(g), int32_t(elements.size()));
    for (size_t e = 0; e < elements.size(); ++e) {
      const std::string text = unescapeText(elements[e]);
      if (!checkText(entry, text, "a string value"))
        return false;
      storage.getGroup(int32_t(g))[e] = storage.items.addString(fromUTF8(text));
    }
  }
  return true;
}

bool CBankCompiler::bytesValues(const pugi::xml_node& entry, const std::string& values,
                                CAudioParamStorage& storage) {
  const std::vector<std::string> groups = splitAt(values, ';', false);
  storage.setGroupCount(int32_t(groups.size()));
  for (size_t g = 0; g < groups.size(); ++g) {
    const std::vector<std::string> elements = splitAt(groups[g], ',', false);
    storage.resizeGroup(int32_t(g), int32_t(elements.size()));
    for (size_t e = 0; e < elements.size(); ++e) {
      std::string digits;
      for (const char c : elements[e]) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
          continue;
        if (hexValue(c) < 0)
          return fail(entry, std::string("'") + c + "' in '" + values + "' is not a hexadecimal digit");
        digits += c;
      }
      if (digits.size() % 2 != 0)
        return fail(entry, "an element of group " + std::to_string(g) + " of '" + values +
                               "' has an odd number of hexadecimal digits");
      if (digits.size() / 2 > kMaxRawBytes)
        return fail(entry, "a bytes element is longer than " + std::to_string(kMaxRawBytes) + " bytes");
      CByteArray bytes;
      bytes.setLength(int32_t(digits.size() / 2));
      for (size_t i = 0; i < digits.size(); i += 2)
        bytes[int32_t(i / 2)] = uint8_t(hexValue(digits[i]) * 16 + hexValue(digits[i + 1]));
      storage.getGroup(int32_t(g))[e] = storage.items.addRaw(bytes);
    }
  }
  return true;
}

bool CBankCompiler::paletteNumber(const pugi::xml_node& color, const char* name, double& out) {
  bool ok = false;
  out = CString(color.attribute(name).value()).toDouble(&ok);
  if (!ok || !std::isfinite(out))
    return fail(color, std::string(name) + " '" + color.attribute(name).value() + "' is not a finite number");
  return true;
}

bool CBankCompiler::paletteValues(const pugi::xml_node& entry, CAudioParamStorage& storage) {
  CPaletteRecord record;
  for (pugi::xml_node color = entry.first_child(); color; color = color.next_sibling()) {
    if (color.type() != pugi::node_element)
      continue;
    if (std::strcmp(color.name(), "color") != 0)
      return fail(color, std::string("<") + color.name() + "> is not a <color>");
    if (!checkAttributes(color, {"name", "tone", "brightness", "contrast", "opacity"},
                         {"name", "brightness", "contrast", "opacity"}) ||
        !checkText(color, color.attribute("name").value(), "the colour name"))
      return false;
    const CString name = fromUTF8(color.attribute("name").value());
    if (record.find(name) != nullptr)
      return fail(color, std::string("the colour '") + color.attribute("name").value() + "' appears twice");
    CPaletteRecord::CEntry* e = record.add(name);
    if (const pugi::xml_attribute tone = color.attribute("tone")) {
      const std::string text = tone.value();
      bool hex = text.size() == 6;
      for (const char c : text)
        hex = hex && hexValue(c) >= 0;
      if (!hex)
        return fail(color, "tone '" + text + "' is not six hexadecimal digits");
      e->tone = int32_t(std::stol(text, nullptr, 16));
    }
    if (!paletteNumber(color, "brightness", e->brightness) || !paletteNumber(color, "contrast", e->contrast) ||
        !paletteNumber(color, "opacity", e->opacity))
      return false;
  }
  if (record.entries.isEmpty())
    return fail(entry, "a <palette> holds no <color>");
  record.encode(mLastPalette);
  storage.setGroupCount(1);
  storage.resizeGroup(0, 1);
  storage.getGroup(0)[0] = storage.items.addRawCopy(mLastPalette);
  return true;
}

bool CBankCompiler::makeBlob(const pugi::xml_node& entry, CByteArray& blob) {
  const bool isNumber = std::strcmp(entry.name(), "number") == 0;
  const bool isPalette = std::strcmp(entry.name(), "palette") == 0;
  const bool isBytes = isPalette || std::strcmp(entry.name(), "bytes") == 0;
  if (isPalette ? !checkAttributes(entry, {"key", "def"}, {"key"}) : isNumber ? !checkAttributes(entry, {"key", "values", "element-size", "def"}, {"key", "values"})
               : !checkAttributes(entry, {"key", "values", "def"}, {"key", "values"}))
    return false;
  const std::string key = entry.attribute("key").value();
  const pugi::xml_attribute def = entry.attribute("def");
  const std::string definition = def ? std::string(def.value()) : mDefPrefix + key;
  if (!checkText(entry, definition, "the definition name"))
    return false;

  int32_t elementSize = 1;
  if (const pugi::xml_attribute size = entry.attribute("element-size")) {
    bool ok = false;
    elementSize = CString(size.value()).toInt(0, &ok);
    if (!ok || elementSize < 1 || elementSize > kMaxElementSize)
      return fail(entry, std::string("element-size '") + size.value() + "' is not a whole number from 1 to " +
                             std::to_string(kMaxElementSize));
  }
  CAudioParamStorage storage;
  const int32_t dataType =
      isNumber ? CAudioParamFormat::kFloat : isBytes ? CAudioParamFormat::kRaw : CAudioParamFormat::kString;
  storage.setFormat({elementSize, dataType, false, false});
  const std::string values = entry.attribute("values").value();
  const bool filled = isPalette ? paletteValues(entry, storage)
                      : isNumber  ? numberValues(entry, values, elementSize, storage)
                      : isBytes ? bytesValues(entry, values, storage)
                                : stringValues(entry, values, storage);
  if (!filled)
    return false;

  CWriteSeqBuffer out;
  CError* err = out.writeString(fromUTF8(definition));
  if (!err)
    err = storage.save(out);
  if (err) {
    const std::string message = toUTF8(err->line(0));
    CError::release(err); // its message is printed below
    return fail(entry, message);
  }
  out.getData(blob);
  return true;
}

bool CBankCompiler::readEntries(const pugi::xml_node& parent, CAudioPreset& preset) {
  for (pugi::xml_node entry = parent.first_child(); entry; entry = entry.next_sibling()) {
    if (entry.type() == pugi::node_pcdata || entry.type() == pugi::node_cdata)
      return fail(entry, std::string("text inside <") + parent.name() + "> has no meaning");
    if (entry.type() != pugi::node_element)
      continue;
    if (std::strcmp(entry.name(), "number") != 0 && std::strcmp(entry.name(), "string") != 0 &&
        std::strcmp(entry.name(), "bytes") != 0 && std::strcmp(entry.name(), "palette") != 0)
      return fail(entry, std::string("<") + entry.name() + "> is not an entry (number, string, bytes or palette)");
    CByteArray blob;
    if (!makeBlob(entry, blob))
      return false;
    if (std::strcmp(entry.name(), "palette") == 0 && std::strcmp(parent.name(), "preset") == 0)
      mPalettes[parent.attribute("name").value()] = mLastPalette;
    const CString key = fromUTF8(entry.attribute("key").value());
    if (key.isEmpty())
      return fail(entry, "an entry has an empty key");
    if (!checkText(entry, entry.attribute("key").value(), "the key"))
      return false;
    if (preset.findEntry(key) != nullptr)
      return fail(entry, std::string("the key '") + entry.attribute("key").value() + "' appears twice in " +
                             (std::strcmp(parent.name(), "preset") == 0 ? "the preset (shared entries included)"
                                                                        : "the shared entries"));
    preset.setEntry(key, blob);
  }
  return true;
}

bool CBankCompiler::compileBank(const pugi::xml_node& root, const std::string& defPrefix,
                                CAudioPresetBank& bank) {
  if (!checkAttributes(root, {"name", "def-prefix"}, {"name"}))
    return false;
  if (!checkText(root, root.attribute("name").value(), "the bank name") ||
      !checkText(root, root.attribute("def-prefix").value(), "the definition prefix"))
    return false;
  mDefPrefix = root.attribute("def-prefix") ? std::string(root.attribute("def-prefix").value()) : defPrefix;

  CAudioPreset shared;
  bool sharedSeen = false;
  bool presetSeen = false;
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      return fail(child, "text inside <bank> has no meaning");
    if (child.type() != pugi::node_element)
      continue;
    if (std::strcmp(child.name(), "shared") == 0) {
      if (sharedSeen || presetSeen)
        return fail(child, "<shared> must come once, before the presets");
      sharedSeen = true;
      if (!checkAttributes(child, {}, {}) || !readEntries(child, shared))
        return false;
    } else if (std::strcmp(child.name(), "preset") == 0) {
      presetSeen = true;
      if (!checkAttributes(child, {"name"}, {"name"}) ||
          !checkText(child, child.attribute("name").value(), "the preset name"))
        return false;
      CAudioPreset* preset = bank.presets.appendCopy(shared);
      preset->name = fromUTF8(child.attribute("name").value());
      if (!readEntries(child, *preset))
        return false;
    } else {
      return fail(child, std::string("<") + child.name() + "> is neither <shared> nor <preset>");
    }
  }
  bank.name = fromUTF8(root.attribute("name").value());
  return true;
}

bool CBankCompiler::compile(const std::string& source, const std::string& fileName, CAudioPresetBankList& banks,
                            bool& isList) {
  mFileName = fileName;
  mLineStarts.assign(1, 0);
  for (size_t i = 0; i < source.size(); ++i)
    if (source[i] == '\n')
      mLineStarts.push_back(i + 1);

  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(source.data(), source.size(), pugi::parse_default,
                           pugi::encoding_utf8);
  if (!parsed)
    return fail(parsed.offset, std::string("not well-formed XML: ") + parsed.description());
  const pugi::xml_node root = document.document_element();
  isList = std::strcmp(root.name(), "banklist") == 0;
  if (!isList) {
    if (std::strcmp(root.name(), "bank") != 0)
      return fail(root, std::string("the root element is <") + root.name() + ">, not <bank> or <banklist>");
    return compileBank(root, std::string(), *banks.banks.addNew());
  }
  if (!checkAttributes(root, {"def-prefix"}, {}) ||
      !checkText(root, root.attribute("def-prefix").value(), "the definition prefix"))
    return false;
  const std::string defPrefix = root.attribute("def-prefix").value();
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      return fail(child, "text inside <banklist> has no meaning");
    if (child.type() != pugi::node_element)
      continue;
    if (std::strcmp(child.name(), "bank") != 0)
      return fail(child, std::string("<") + child.name() + "> is not a <bank>");
    if (!compileBank(child, defPrefix, *banks.banks.addNew()))
      return false;
  }
  return true;
}

} // namespace

int runBank(int argc, char** argv) {
  CArguments arguments;
  arguments.headerText = "compiles a preset bank or bank list source";
  arguments.description = "Writes OUT, one zlib block \"abnk\" holding the bank record of the bank "
                          "source IN.xml (root <bank>), or one block \"alst\" holding the bank list "
                          "record of a bank list source (root <banklist>).";
  arguments.addRequired("IN.xml", CArguments::kFileName, "<IN.xml>: the bank or bank list source.");
  arguments.addRequired("OUT", CArguments::kFileName, "<OUT>: the file to write.");
  arguments.addOption(0, "palette-of", CArguments::kText, "",
                      "--palette-of NAME: write the palette record of the preset NAME instead.");
  if (const int status = checkCommandLine(arguments, kWho, argc, argv))
    return status;
  const CString& inPath = arguments.getText("IN.xml");
  std::string source;
  if (CError* error = readWholeFile(inPath, source))
    return failWith(kWho, error);
  CAudioPresetBankList banks;
  bool isList = false;
  CBankCompiler compiler;
  if (!compiler.compile(source, toUTF8(inPath), banks, isList)) {
    printError(kWho, fromUTF8(compiler.error()));
    return kFailureStatus;
  }
  const CString& paletteOf = arguments.getText("palette-of");
  if (!paletteOf.isEmpty()) {
    const auto found = compiler.palettes().find(toUTF8(paletteOf));
    if (found == compiler.palettes().end()) {
      printError(kWho, CString("no preset '", paletteOf) + "' with a <palette>");
      return kFailureStatus;
    }
    if (CError* error = writeFileReplacing(arguments.getText("OUT"), found->second.data(),
                                           size_t(found->second.length())))
      return failWith(kWho, error);
    return 0;
  }
  CWriteSeqBuffer block;
  if (CError* error = isList ? banks.saveBlock(block) : banks.banks[0]->saveBlock(block))
    return failWith(kWho, error);
  CByteArray bytes;
  block.getData(bytes);
  if (CError* error = writeFileReplacing(arguments.getText("OUT"), bytes.data(), size_t(bytes.length())))
    return failWith(kWho, error);
  return 0;
}

} // namespace orv::tool
