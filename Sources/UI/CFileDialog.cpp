#include "UI/CFileDialog.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CMemoryReader.h"
#include "Core/CObjectEventHost.h"
#include "Core/CUTF8String.h"
#include "Core/CWriteSeqBuffer.h"
#include "Platform/CMainLoop.h"
#include "Platform/CProcess.h"
#include "UI/CFileDialogChooser.h"
#include "UI/CFileDialogState.h"
#include "UI/CView.h"

namespace orv {
namespace {

CFileDialog::Script gScript = nullptr;
void* gScriptContext = nullptr;

bool isControl(uint32_t c) noexcept { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The store and the item name of a last-folder key.
CAppData& storeOf(const CString& key, CString& name) {
  if (key.length() > 0 && key[0] == '/') {
    name = key.mid(1);
    return CAppDataGlobal::instance();
  }
  name = key;
  return CAppDataLocal::instance();
}

// name + "." + extension when name has none (nothing after a last ".").
void complete(CString& name, const CString& extension) {
  if (name.isEmpty() || extension.isEmpty())
    return;
  const int32_t dot = name.findLast(CString("."));
  if (dot >= 0 && dot + 1 < name.length())
    return;
  name += ".";
  name += extension;
}

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return home;
  passwd entry;
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return found->pw_dir;
  return "/";
}

} // namespace

CFileDialogState& CFileDialog::state() {
  static CFileDialogState instance;
  return instance;
}

void CFileDialog::setScriptedChooser(Script script, void* context) noexcept {
  gScript = script;
  gScriptContext = context;
}

CError* CFileDialog::init(CView& view, const CFileDialogRequest& request, int32_t* id) {
  if (id != nullptr)
    *id = 0;
  CFileDialogState& s = state();
  CFileDialogEntry entry;
  entry.request = request;
  entry.owner = view.getFullName();
  entry.ownerHostId = view.getEventHostId();
  CFileDialogRequest& r = entry.request;
  if (r.mode == CFileDialogRequest::kSave)
    cleanName(r.name);
  if (r.extension.isEmpty() && r.filters.first() != nullptr)
    r.extension = r.filters.first()->key;
  if (!r.lastFolderKey.isEmpty()) {
    CString name;
    CAppData& store = storeOf(r.lastFolderKey, name);
    CByteArray bytes;
    if (CError* err = store.load(name, bytes, CAppData::kDataBlockId, false))
      return ORV_ERROR(err);
    if (!bytes.isEmpty()) {
      CMemoryReader reader(bytes.data(), bytes.length());
      CString folder;
      if (CError* err = reader.readString(folder))
        return ORV_ERROR(err, r.lastFolderKey);
      r.folder = folder;
    }
  }
  if (gScript == nullptr && CFileDialogChooser::find(entry.chooser) == CFileDialogChooser::Kind::kNone) {
    // Cancelled at the open step; the owner says why now.
    CError* err =
        ORV_ERROR(nullptr, emptyString, "@orvstr_CFileDialog_init_NoChooser No file chooser found (zenity or kdialog)");
    err->log();
    view.reportError(err, CString(), false);
  }

  int32_t dialogId;
  {
    std::lock_guard<plat::CRecursiveMutex> guard(s.lock);
    dialogId = s.nextId++;
    auto process = std::make_unique<plat::CProcess>();
    entry.companion = process.get();
    s.choosers[dialogId] = std::move(process);
    s.dialogs[dialogId] = entry;
  }
  plat::CMainLoop::instance().post(&openStep, &s, dialogId);
  if (id != nullptr)
    *id = dialogId;
  return nullptr;
}

void CFileDialog::openStep(void* context, int64_t id) {
  logAndRelease(handleEvent(*static_cast<CFileDialogState*>(context), int32_t(id)));
}

void CFileDialog::closeStep(void* context, int64_t id) {
  postClose(*static_cast<CFileDialogState*>(context), int32_t(id));
}

CError* CFileDialog::handleEvent(CFileDialogState& state, int32_t id) {
  const CFileDialogEntry entry = getDialog(state, id);
  if (entry.companion == nullptr)
    return nullptr;
  const int32_t mode = entry.request.mode;
  if (mode != CFileDialogRequest::kOpen && mode != CFileDialogRequest::kSave && mode != CFileDialogRequest::kFolder) {
    // Nothing can come of it: closed, so it does not stay for the process's life.
    plat::CMainLoop::instance().post(&closeStep, &state, id);
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CFileDialog_handleEvent_InvalidMode Invalid file dialog mode.");
  }
  if (gScript != nullptr) {
    CStringArray paths;
    CStringArray results;
    if (gScript(gScriptContext, entry, startFolder(entry.request.folder), paths))
      resultList(entry.request, paths, results);
    sendResult(state, id, results);
    return nullptr;
  }
  if (entry.chooser.empty()) {
    sendResult(state, id, state.noResult);
    return nullptr;
  }
  startChooser(state, id, entry);
  return nullptr;
}

void CFileDialog::startChooser(CFileDialogState& state, int32_t id, const CFileDialogEntry& entry) {
  const size_t slash = entry.chooser.rfind('/');
  const std::string base = entry.chooser.substr(slash == std::string::npos ? 0 : slash + 1);
  const CFileDialogChooser::Kind kind =
      base == "kdialog" ? CFileDialogChooser::Kind::kKDialog : CFileDialogChooser::Kind::kZenity;
  const std::vector<std::string> argv =
      CFileDialogChooser::arguments(kind, entry.chooser, entry.request, startFolder(entry.request.folder));
  const int started = entry.companion->start(argv, true, &onChooserExit, reinterpret_cast<void*>(intptr_t(id)));
  if (started != 0) {
    CString line;
    line.setUTF8((std::string("The file chooser ") + entry.chooser + " cannot start: " + std::strerror(started)).c_str());
    log(line, true);
    sendResult(state, id, state.noResult);
    return;
  }
  plat::CMainLoop& loop = plat::CMainLoop::instance();
  if (state.watchTimer == 0 || !loop.hasTimer(state.watchTimer))
    state.watchTimer = loop.addTimer(kWatchMs, &watchStep, &state, 0);
}

void CFileDialog::onChooserExit(void* context, plat::CProcess& process) {
  CFileDialogState& s = state();
  const int32_t id = int32_t(reinterpret_cast<intptr_t>(context));
  const CFileDialogEntry entry = getDialog(s, id);
  if (entry.companion != &process)
    return;
  CStringArray paths;
  CFileDialogChooser::parseAnswer(process.exitCode(), process.output(), process.outputOverflowed(),
                                  entry.request.multiple && entry.request.mode == CFileDialogRequest::kOpen, paths);
  CStringArray results;
  resultList(entry.request, paths, results);
  sendResult(s, id, results);
}

void CFileDialog::watchStep(void* context, int64_t arg) {
  (void)arg;
  auto& s = *static_cast<CFileDialogState*>(context);
  int32_t running = 0;
  for (auto& [id, process] : s.choosers) {
    if (!process->isRunning())
      continue;
    ++running;
    // The editor that asked is gone: nobody is left to answer.
    if (!CObjectEventHost::isRegistered(getDialog(s, id).ownerHostId))
      process->terminate();
  }
  if (running == 0) {
    plat::CMainLoop::instance().removeTimer(s.watchTimer);
    s.watchTimer = 0;
  }
}

void CFileDialog::sendResult(CFileDialogState& state, int32_t id, const CStringArray& results) {
  const CFileDialogEntry entry = getDialog(state, id);
  if (entry.companion == nullptr)
    return;
  if (results.count() > 0 && !results[0]->isEmpty())
    deliver(entry, results);
  plat::CMainLoop::instance().post(&closeStep, &state, id);
}

void CFileDialog::resultList(const CFileDialogRequest& request, const CStringArray& paths, CStringArray& results) {
  results.clear();
  if (paths.count() == 0)
    return;
  if (!(request.multiple && request.mode == CFileDialogRequest::kOpen)) {
    results.add(*paths[0]);
    return;
  }
  for (int32_t i = 0; i < paths.count(); ++i) {
    CString folder;
    CString name;
    splitPath(*paths[i], folder, name);
    if (i == 0)
      results.add(folder);
    results.add(name);
  }
}

void CFileDialog::deliver(const CFileDialogEntry& entry, const CStringArray& results) {
  const CFileDialogRequest& r = entry.request;
  CAttrMap data(r.resultParams);
  CString path;
  if (results.count() == 1) {
    path = *results[0];
    CString name;
    if (r.mode != CFileDialogRequest::kFolder) {
      const int32_t slash = path.findLast(CString("/"));
      name = path.mid(slash + 1);
      path = slash >= 0 ? path.mid(0, slash + 1) : CString();
    }
    complete(name, r.extension);
    if (r.multiple) {
      data.entry(CString("count")).setInt(1);
      data.entry(CString("0")).setText(name);
    } else {
      data.entry(CString("filename")).setText(name);
    }
  } else {
    path = *results[0] + "/";
    int32_t count = 0;
    for (int32_t i = 1; i < results.count(); ++i) {
      CString name(*results[i]);
      if (name.isEmpty())
        continue;
      complete(name, r.extension);
      data.entry(CString::fromInt(count++)).setText(name);
    }
    data.entry(CString("count")).setInt(count);
  }
  data.entry(CString("path")).setText(path);

  if (!r.lastFolderKey.isEmpty()) {
    CWriteSeqBuffer buffer;
    if (CError* err = buffer.writeString(path)) {
      logAndRelease(ORV_ERROR(err, r.lastFolderKey));
    } else {
      CByteArray bytes;
      buffer.getData(bytes);
      CString name;
      // A failed save has logged itself.
      CError::release(storeOf(r.lastFolderKey, name).save(name, bytes, nullptr, CAppData::kDataBlockId));
    }
  }
  logAndRelease(CObjectEventHost::sendEventToHost(entry.ownerHostId, entry.owner, r.resultEvent, data));
}

void CFileDialog::postClose(CFileDialogState& state, int32_t id) {
  {
    std::lock_guard<plat::CRecursiveMutex> guard(state.lock);
    state.dialogs.remove(id);
  }
  state.choosers.erase(id);
}

CFileDialogEntry CFileDialog::getDialog(CFileDialogState& state, int32_t id) {
  std::lock_guard<plat::CRecursiveMutex> guard(state.lock);
  const auto* node = state.dialogs.find(id);
  return node != nullptr ? node->value : state.defaultEntry;
}

void CFileDialog::replaceAll(CString& text, const CString& search, const CString& replacement) {
  if (search.isEmpty())
    return;
  int32_t at = text.find(search, 0);
  while (at >= 0) {
    text.replaceRange(at, search.length(), replacement);
    at = text.find(search, at + replacement.length());
  }
}

void CFileDialog::splitPath(const CString& path, CString& folder, CString& name) {
  const int32_t slash = path.findLast(CString("/"));
  if (slash < 0) {
    folder = CString();
    name = CString();
    return;
  }
  folder = path.mid(0, slash);
  name = path.mid(slash + 1);
}

void CFileDialog::cleanName(CString& name) {
  static const char* const kReplaced[] = {"|", "\\", "/", "*", "\"", ">", "<", "?"};
  for (const char* c : kReplaced)
    replaceAll(name, CString(c), CString(" "));
  for (int32_t i = 0; i < name.length(); ++i)
    if (isControl(name[i]))
      name.replaceRange(i, 1, " ");
}

std::string CFileDialog::startFolder(const CString& folder) {
  const CUTF8String bytes(folder);
  if (bytes.byteLength() > 0 && bytes.data()[0] == '/')
    return std::string(bytes.data(), size_t(bytes.byteLength()));
  return homeFolder();
}

} // namespace orv
