#pragma once

#include <cstdint>

#include "Audio/CParamInterfaceClientConnector.h"
#include "Core/CClassInfo.h"

namespace orv {

class CAttrValue;
class CByteArray;
class CError;
class CParamInterfaceBaseConnectorUni;

// Tag "other:param-interface-client-connector-uni": the client connector of
// an editor in the same process as the audio side. Its init finds the base
// connector ("base-connector", searched from the instance root that the
// editor's root names in "BaseConnectorRootPtr", else from its own root) and
// registers there for a new channel; it polls its queue on the child
// "timer", made from the template named by "timer-tag" and ticking at "fps"
// (40 when none is given). Detaching unregisters it.
class CParamInterfaceClientConnectorUni : public CParamInterfaceClientConnector {
public:
  static constexpr double kDefaultFps = 40.0;
  // Rounds of flushing and reading per poll: answers to answers wait for
  // the next poll after that, so a loop of messages cannot hold the thread.
  static constexpr int32_t kMaxPollRounds = 16;

  CParamInterfaceClientConnectorUni() noexcept = default;
  ~CParamInterfaceClientConnectorUni() override;

  static CObject* create() { return new CParamInterfaceClientConnectorUni(); }
  // "fps", "timer".
  static void registerEvents(CClassInfo* info);

  [[nodiscard]] CError* init() override;
  // Makes the timer at the default rate when "fps" made none.
  [[nodiscard]] CError* postInit() override;
  void detach() override;

  // An error of the audio side is not logged: the editor learns only that
  // the message failed.
  bool sendToBase(const CByteArray& block) override;
  // The base turns this editor's marked changes into messages; then every
  // queued block goes to the pending list and runs, round after round,
  // until the queue stays empty.
  [[nodiscard]] CError* poll() override;

  // Creates the timer or retunes the one there is.
  [[nodiscard]] virtual CError* onFps(CAttrValue& value);
  [[nodiscard]] virtual CError* onTimer();

  CParamInterfaceBaseConnectorUni* getBaseConnector() const noexcept { return baseConnector; }
  CObject* getTimer() const;

private:
  [[nodiscard]] CError* findBaseConnector();
  [[nodiscard]] CError* setRate(double fps);

  CParamInterfaceBaseConnectorUni* baseConnector = nullptr;
};

} // namespace orv
