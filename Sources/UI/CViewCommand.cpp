#include "UI/CViewCommand.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CSharedAttribute.h"
#include "Core/CStringArray.h"

namespace orv {

namespace {

void logNotFound(const char* what, const CString& path, const CString& context) {
  CString line("View command: ");
  line.append(what);
  line.append(" '");
  line.append(path);
  line.append("' not found // ");
  line.append(context);
  log(line);
}

} // namespace

void CViewCommand::collectParams(const CAttrMap* data, CAttrMap& out) const {
  const CString& paramsPath = getAttrString("run-event-params");
  if (!paramsPath.isEmpty()) {
    if (CObject* params = findObject(paramsPath)) {
      for (int32_t i = 0; i < params->getChildCount(); ++i) {
        const CObject* param = params->getChild(i);
        const CString& attr = param->getAttrString("attr");
        if (CAttrValue* value = param->getAttributes().findValue("value"); value != nullptr && !attr.isEmpty())
          out.entry(attr) = *value;
      }
    } else {
      logNotFound("run-event-params", paramsPath, getFullName());
    }
  }
  const CString& forward = getAttrString("run-event-forward-params");
  if (forward.isEmpty() || data == nullptr)
    return;
  CStringArray names;
  forward.split(names, ' ', true, true);
  for (int32_t i = 0; i < names.count(); ++i)
    if (CAttrValue* value = data->findValue(*names[i]))
      out.entry(*names[i]) = *value;
}

CError* CViewCommand::toggleAttr(CObject& target, const CString& name) {
  if (CError* err = target.setAttrInt(name, target.getAttrBool(name.narrowData()) ? 0 : 1, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CViewCommand::resetSharedAttr(const CString& path) {
  auto* shared = dynamic_cast<CSharedAttribute*>(findObject(path));
  if (shared == nullptr) {
    logNotFound("reset-shared-attr", path, getFullName());
    return nullptr;
  }
  if (CError* err = shared->setSharedValue(shared->getDefValue()))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CViewCommand::run(CObject& view, const CAttrMap* data) {
  const CString& targetPath = getAttrString("run-event-target");
  CObject* target = targetPath.isEmpty() ? &view : findObject(targetPath);
  if (target == nullptr) {
    logNotFound("run-event-target", targetPath, getFullName());
    return nullptr;
  }
  if (const CString& attr = getAttrString("toggle-attr"); !attr.isEmpty()) {
    if (CError* err = toggleAttr(*target, attr))
      return err;
  }
  if (const CString& path = getAttrString("reset-shared-attr"); !path.isEmpty()) {
    if (CError* err = resetSharedAttr(path))
      return err;
  }
  const CString& event = getAttrString("run-event");
  if (event.isEmpty())
    return nullptr;
  CAttrMap out;
  collectParams(data, out);
  if (CError* err = target->runEvent(event, out))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CObject* CViewCommand::create() {
  return new CViewCommand();
}

void CViewCommand::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
}

} // namespace orv
