#pragma once

#include <cstdint>

#include "Core/CError.h"
#include "Core/CWriteSeqBuffer.h"

namespace orv {

class CByteArray;
class CInputStream;
class CString;

// One parameter-interface message as it is built: the message name as a
// string, then its fields with nothing between them (int32 little-endian,
// flags as int32 0 or 1, strings as int32 byte count plus UTF-8, records in
// their own stream forms). There is no length, version or check field; a
// receiver ignores bytes after the last field it reads. A failed write is
// logged and the following fields are still written, so a message always
// goes out with what could be written.
class CParamInterfaceMessage {
public:
  // Editor to audio.
  static constexpr const char* kCreateUndoData = "create-undo-data";
  static constexpr const char* kRemoveUndoData = "remove-undo-data";
  static constexpr const char* kSubmitUndoData = "submit-undo-data";
  static constexpr const char* kRequestUndoHistory = "request-undo-history";
  static constexpr const char* kSetUndoHistoryPos = "set-undo-history-pos";
  static constexpr const char* kListenParam = "listen-param";
  static constexpr const char* kUnlistenParam = "unlisten-param";
  static constexpr const char* kChangeParam = "change-param";
  static constexpr const char* kResetParam = "reset-param";
  static constexpr const char* kListenRegistry = "listen-registry";
  static constexpr const char* kUnlistenRegistry = "unlisten-registry";
  static constexpr const char* kSetCurrentProgram = "set-current-program";
  static constexpr const char* kRenamePreset = "rename-preset";
  static constexpr const char* kActivateFactoryPreset = "activate-factory-preset";
  static constexpr const char* kActivatePreset = "activate-preset";
  static constexpr const char* kRequestPreset = "request-preset";
  static constexpr const char* kRequestBank = "request-bank";
  static constexpr const char* kSetDefaultPreset = "set-default-preset";
  static constexpr const char* kActivateDefaultPreset = "activate-default-preset";
  static constexpr const char* kExchangeShadowPreset = "exchange-shadow-preset";
  static constexpr const char* kUpdateShadowPreset = "update-shadow-preset";
  // Audio to editor.
  static constexpr const char* kUpdateUndoHistory = "update-undo-history";
  static constexpr const char* kUpdateParamInfo = "update-param-info";
  static constexpr const char* kUpdateParam = "update-param";
  static constexpr const char* kUpdateRegistry = "update-registry";
  static constexpr const char* kRegistryData = "registry-data";
  // Visualisation records: the first a full queue gives up.
  static constexpr const char* kVizData = "viz-data";
  // The audio plug-in's messages: editor to audio,
  static constexpr const char* kListenViz = "listen-viz";
  static constexpr const char* kUnlistenViz = "unlisten-viz";
  static constexpr const char* kRequestVizData = "request-viz-data";
  static constexpr const char* kRequestExportSlotNames = "request-export-slot-names";
  static constexpr const char* kRequestInternalChannelCount = "request-internal-channel-count";
  static constexpr const char* kRequestGroupCount = "request-group-count";
  static constexpr const char* kRequestIOChannelCounts = "request-io-channel-counts";
  static constexpr const char* kRequestSampleRate = "request-sample-rate";
  static constexpr const char* kImportChannelLabels = "import-channel-labels";
  // audio to editor.
  static constexpr const char* kClearClient = "clear-client";
  static constexpr const char* kStartViz = "start-viz";
  static constexpr const char* kStopViz = "stop-viz";
  static constexpr const char* kUpdateInternalChannelCount = "update-internal-channel-count";
  static constexpr const char* kUpdateGroupCount = "update-group-count";
  static constexpr const char* kUpdateIOChannelCounts = "update-io-channel-counts";
  static constexpr const char* kUpdateSampleRate = "update-sample-rate";
  static constexpr const char* kExportSlotNames = "export-slot-names";

  // The status of "registry-data", after its preset flag: the record
  // follows, or the text of the error that stopped the audio side.
  static constexpr int32_t kDataDelivered = 0;
  static constexpr int32_t kDataFailed = 1;

  explicit CParamInterfaceMessage(const char* name) noexcept;
  CParamInterfaceMessage(const CParamInterfaceMessage&) = delete;
  CParamInterfaceMessage& operator=(const CParamInterfaceMessage&) = delete;

  CParamInterfaceMessage& addInt(int32_t value) noexcept;
  CParamInterfaceMessage& addFlag(bool value) noexcept { return addInt(value ? 1 : 0); }
  CParamInterfaceMessage& addString(const CString& text) noexcept;
  // Any record with CError* save(COutputStream&) const.
  template <class T>
  CParamInterfaceMessage& addRecord(const T& record) noexcept {
    check(record.save(buffer));
    return *this;
  }
  // For records whose writer takes more arguments.
  COutputStream& stream() noexcept { return buffer; }
  // Logs and drops a write error; null does nothing.
  void check(CError* error) noexcept;

  // The whole message as one block; the message is empty afterwards.
  void take(CByteArray& block) noexcept;

  // True when the block is a message of that name.
  static bool hasName(const CByteArray& block, const char* name) noexcept;
  // One int32 or string field.
  [[nodiscard]] static CError* readInt(CInputStream& in, int32_t& value) noexcept;
  [[nodiscard]] static CError* readFlag(CInputStream& in, bool& value) noexcept;
  // Fields in order (int32, flag or string), up to the first failure,
  // whose error it returns.
  template <class... T>
  [[nodiscard]] static CError* readFields(CInputStream& in, T&... fields) noexcept {
    CError* error = nullptr;
    ((error = error == nullptr ? readField(in, fields) : error), ...);
    return error;
  }
  [[nodiscard]] static CError* readField(CInputStream& in, int32_t& value) noexcept { return readInt(in, value); }
  [[nodiscard]] static CError* readField(CInputStream& in, bool& value) noexcept { return readFlag(in, value); }
  [[nodiscard]] static CError* readField(CInputStream& in, CString& value) noexcept;

private:
  CWriteSeqBuffer buffer;
};

} // namespace orv
