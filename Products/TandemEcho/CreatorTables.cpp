#include "TandemEcho/CreatorTables.h"

#include "Audio/CAudioCCTable.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioParamRemapDef.h"
#include "Audio/CAudioParamSharedStorage.h"
#include "Audio/CAudioProcessBypassStateDef.h"
#include "Audio/CAudioProcessDef.h"
#include "Audio/CAudioProcessLinkDef.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/CParamInterfaceBaseConnectorUni.h"
#include "Audio/CParamInterfaceClientConnectorUni.h"
#include "Audio/Converters/CAudioParamConverterEnum.h"
#include "Audio/Converters/CAudioParamConverterFreq.h"
#include "Audio/Converters/CAudioParamConverterGain.h"
#include "Audio/Converters/CAudioParamConverterPercent.h"
#include "Audio/Converters/CAudioParamConverterReal.h"
#include "Audio/Converters/CAudioParamConverterText.h"
#include "Audio/Converters/CAudioParamConverterTime.h"
#include "Audio/Processes/CModBypassDef.h"
#include "Audio/Processes/CModChannelPanDef.h"
#include "Audio/Processes/CModDualMonoDef.h"
#include "Audio/Processes/CModFeedbackReaderDef.h"
#include "Audio/Processes/CModFeedbackWriterDef.h"
#include "Audio/Processes/CModForceMonoDef.h"
#include "Audio/Processes/CModGainDef.h"
#include "Audio/Processes/CModInterpDelayDef.h"
#include "Audio/Processes/CModMeterDef.h"
#include "Audio/Processes/CModMultiModeFilterDef.h"
#include "Audio/Processes/CModNodeDef.h"
#include "Audio/Processes/CModOscDef.h"
#include "Audio/Processes/CModOutputDef.h"
#include "Audio/Processes/CModTremoloDef.h"
#include "Audio/ParamFilters/CAudioParamFilterBPMDef.h"
#include "Audio/ParamFilters/CAudioParamFilterBypassGroupSoloDef.h"
#include "Audio/ParamFilters/CAudioParamFilterCopyDef.h"
#include "Audio/ParamFilters/CAudioParamFilterMultDef.h"
#include "Core/CAttrDoubler.h"
#include "Core/CObject.h"
#include "Core/CSharedAttribute.h"
#include "Core/CStandInClasses.h"
#include "Core/CTimerQueued.h"
#include "Core/CreatorTable.h"
#include "UI/CColorSwatch.h"
#include "UI/CDynListValueList.h"
#include "UI/CDynListWhatsNew.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CGlobalSettings.h"
#include "UI/CIntervalTimer.h"
#include "UI/CLevelMeterListener.h"
#include "UI/CMinMax.h"
#include "UI/CParamBridge.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CControlArray.h"
#include "UI/CStateSwitch.h"
#include "UI/CStdEventBridge.h"
#include "UI/CStyle.h"
#include "UI/CURLOpener.h"
#include "UI/CValueList.h"
#include "UI/CValueListAudio.h"
#include "UI/CView.h"
#include "UI/CVizExchange.h"
#include "UI/CPluginControl.h"
#include "UI/Controls/CButton.h"
#include "UI/Controls/CParamGroupController.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/Controls/CCaption.h"
#include "UI/Controls/CColorFill.h"
#include "UI/Controls/CColorPicker.h"
#include "UI/Controls/CGradientBase.h"
#include "UI/Controls/CKnob.h"
#include "UI/Controls/CKnobLabels.h"
#include "UI/Controls/CMultiChangeDisplay.h"
#include "UI/Controls/CPicture.h"
#include "UI/CTextView.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamController.h"
#include "UI/CUIParamConverter.h"
#include "UI/CUpdateTimer.h"
#include "UI/CUpdateTimerGroup.h"
#include "UI/CViewColorSlot.h"
#include "UI/CViewCommand.h"
#include "UI/CViewState.h"
#include "UI/CWindowCloser.h"
#include "UI/CWindowOpener.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Controls/CFrame.h"
#include "UI/Controls/CLastCheckDate.h"
#include "UI/Controls/CLevelMeter.h"
#include "UI/Controls/CMouseMoveNotifier.h"
#include "UI/Controls/CPluginInfoList.h"
#include "UI/Controls/CReadOut.h"
#include "UI/Controls/CRuler.h"
#include "UI/Controls/CRulerArea.h"
#include "UI/Controls/CScrollerBar.h"
#include "UI/Controls/CSelectorFPS.h"
#include "UI/Controls/CSelectorScale.h"
#include "UI/Controls/CSimpleSlider.h"
#include "UI/Controls/CSpotlightBase.h"
#include "UI/Controls/CStatusLineController.h"
#include "UI/CPresetManager.h"
#include "UI/Controls/CWinDrag.h"
#include "UI/Controls/CWinErrorMessage.h"

namespace orv {
namespace {

#define ORV_ROW(tag, Class) {tag, &Class::create, &Class::registerEvents}
#define ORV_END_ROW {nullptr, nullptr, nullptr}

const CreatorTable kTable1[] = {
    ORV_ROW("audio:audio-env", CAudioEnv),
    ORV_ROW("audio:cvt-time", CAudioParamConverterTime),
    ORV_ROW("audio:modDualMono", CModDualMonoDef),
    ORV_ROW("audio:modNode", CModNodeDef),
    ORV_ROW("audio:param-collector", CAudioParamCollector),
    ORV_ROW("audio:process-bypass-state", CAudioProcessBypassStateDef),
    ORV_ROW("font", CFontObject),
    ORV_ROW("ui:color-picker", CColorPicker),
    ORV_ROW("ui:frame-base", CFrame),
    ORV_ROW("ui:last-check-date", CLastCheckDate),
    ORV_ROW("ui:param-data", CObject),
    ORV_ROW("ui:readout", CReadOut),
    ORV_ROW("ui:spotlight-base", CSpotlightBase),
    ORV_ROW("ui:ui-param", CUIParam),
    ORV_ROW("ui:view", CView),
    ORV_ROW("ui:window-opener", CWindowOpener),
    ORV_END_ROW,
};

const CreatorTable kTable2[] = {
    ORV_ROW("audio:cctable", CAudioCCTable),
    ORV_ROW("audio:ext-param", CAudioExtParam),
    ORV_ROW("audio:modFeedbackReader", CModFeedbackReaderDef),
    ORV_ROW("audio:modNodeStatic", CModNodeDef),
    ORV_ROW("audio:param-filter-bpm", CAudioParamFilterBPMDef),
    ORV_ROW("audio:process-def", CAudioProcessDef),
    ORV_ROW("imageset", CImageSetObject),
    ORV_ROW("ui:color-swatch", CColorSwatch),
    ORV_ROW("ui:global-settings", CGlobalSettings),
    ORV_ROW("ui:level-meter", CLevelMeter),
    ORV_ROW("ui:param-group-controller", CParamGroupController),
    ORV_ROW("ui:ruler", CRuler),
    ORV_ROW("ui:state-data", CObject),
    ORV_ROW("ui:ui-param-controller", CUIParamController),
    ORV_ROW("ui:view-color-slot", CViewColorSlot),
    ORV_ROW("ui:window-renderer", CWindowRenderer),
    ORV_END_ROW,
};

const CreatorTable kTable3[] = {
    ORV_ROW("audio:cvt-enum", CAudioParamConverterEnum),
    ORV_ROW("audio:ext-param-list", CAudioExtParamList),
    ORV_ROW("audio:modFeedbackWriter", CModFeedbackWriterDef),
    ORV_ROW("audio:modOsc", CModOscDef),
    ORV_ROW("audio:param-filter-bypass-group-solo", CAudioParamFilterBypassGroupSoloDef),
    ORV_ROW("audio:process-link", CAudioProcessLinkDef),
    ORV_ROW("other:param-interface-base-connector-uni", CParamInterfaceBaseConnectorUni),
    ORV_ROW("ui:control-array", CControlArray),
    ORV_ROW("ui:gradient-base", CGradientBase),
    ORV_ROW("ui:level-meter-listener", CLevelMeterListener),
    ORV_ROW("ui:param-group-selector", CParamGroupSelector),
    ORV_ROW("ui:ruler-area", CRulerArea),
    ORV_ROW("ui:state-switch", CStateSwitch),
    ORV_ROW("ui:ui-param-converter", CUIParamConverter),
    ORV_ROW("ui:view-command", CViewCommand),
    ORV_ROW("ui:window-shared-data", CWindowSharedData),
    ORV_END_ROW,
};

const CreatorTable kTable4[] = {
    ORV_ROW("audio:cvt-freq", CAudioParamConverterFreq),
    ORV_ROW("audio:interface-base", CAudioInterfaceBase),
    ORV_ROW("audio:modForceMono", CModForceMonoDef),
    ORV_ROW("audio:modOutput", CModOutputDef),
    ORV_ROW("audio:param-filter-copy", CAudioParamFilterCopyDef),
    ORV_ROW("audio:viz-collector", CAudioVizCollector),
    ORV_ROW("other:param-interface-client-connector-uni", CParamInterfaceClientConnectorUni),
    ORV_ROW("ui:dynamic-color", CDynamicColor),
    ORV_ROW("ui:history", CHistory),
    ORV_ROW("ui:min-max", CMinMax),
    ORV_ROW("ui:picture", CPicture),
    ORV_ROW("ui:scroller-bar", CScrollerBar),
    ORV_ROW("ui:status-line-controller", CStatusLineController),
    ORV_ROW("ui:update-timer", CUpdateTimer),
    ORV_ROW("ui:view-state", CViewState),
    ORV_END_ROW,
};

const CreatorTable kTable5[] = {
    ORV_ROW("audio:cvt-gain", CAudioParamConverterGain),
    ORV_ROW("audio:interface-client", CAudioInterfaceClient),
    ORV_ROW("audio:modGain", CModGainDef),
    ORV_ROW("audio:param-filter-mult", CAudioParamFilterMultDef),
    ORV_ROW("core:attr-doubler", CAttrDoubler),
    ORV_ROW("ui:button-ab", CButtonAB),
    ORV_ROW("ui:dynamic-palette", CDynamicPalette),
    ORV_ROW("ui:instance-preset-selector", CInstancePresetSelector),
    ORV_ROW("ui:mouse-move-notifier", CMouseMoveNotifier),
    ORV_ROW("ui:plugin-control", CPluginControl),
    ORV_ROW("ui:selector-fps", CSelectorFPS),
    ORV_ROW("ui:style", CStyle),
    ORV_ROW("ui:update-timer-group", CUpdateTimerGroup),
    ORV_ROW("ui:viz-exchange", CVizExchange),
    ORV_END_ROW,
};

const CreatorTable kTable6[] = {
    ORV_ROW("audio:cvt-percent", CAudioParamConverterPercent),
    ORV_ROW("audio:modInterpDelay", CModInterpDelayDef),
    ORV_ROW("audio:modTremolo", CModTremoloDef),
    ORV_ROW("audio:param-registry", CAudioParamRegistry),
    ORV_ROW("core:object", CObject),
    ORV_ROW("ui:button-base", CButton),
    ORV_ROW("ui:dynlist-presets", CDynListPresets),
    ORV_ROW("ui:interval-timer", CIntervalTimer),
    ORV_ROW("ui:multichange-display", CMultiChangeDisplay),
    ORV_ROW("ui:plugin-infolist", CPluginInfoList),
    ORV_ROW("ui:selector-scale", CSelectorScale),
    ORV_ROW("ui:textview", CTextView),
    ORV_ROW("ui:url-opener", CURLOpener),
    ORV_ROW("ui:win-error-message", CWinErrorMessage),
    ORV_END_ROW,
};

const CreatorTable kTable7[] = {
    ORV_ROW("audio:cvt-real", CAudioParamConverterReal),
    ORV_ROW("audio:modBypass", CModBypassDef),
    ORV_ROW("audio:modMeter", CModMeterDef),
    ORV_ROW("audio:param", CAudioParamDef),
    ORV_ROW("audio:param-remap", CAudioParamRemapDef),
    ORV_ROW("core:shared-attribute", CSharedAttribute),
    ORV_ROW("ui:caption", CCaption),
    ORV_ROW("ui:dynlist-value-list", CDynListValueList),
    ORV_ROW("ui:knob", CKnob),
    ORV_ROW("ui:multichange-display-item", CView),
    ORV_ROW("ui:preset-manager", CPresetManager),
    ORV_ROW("ui:shadow", CFrame),
    ORV_ROW("ui:textview-p", CObject),
    ORV_ROW("ui:value-list", CValueListAudio),
    ORV_ROW("ui:window-closer", CWindowCloser),
    ORV_END_ROW,
};

const CreatorTable kTable8[] = {
    ORV_ROW("audio:cvt-text", CAudioParamConverterText),
    ORV_ROW("audio:modChannelPan", CModChannelPanDef),
    ORV_ROW("audio:modMultiModeFilter", CModMultiModeFilterDef),
    ORV_ROW("audio:param-alloc", CAudioParamAllocDef),
    ORV_ROW("audio:param-shared-storage", CAudioParamSharedStorage),
    ORV_ROW("core:timer", CTimerQueued),
    ORV_ROW("ui:color-fill", CColorFill),
    ORV_ROW("ui:dynlist-whats-new", CDynListWhatsNew),
    ORV_ROW("ui:knob-labels", CKnobLabels),
    ORV_ROW("ui:param-bridge", CParamBridge),
    ORV_ROW("ui:quick-preset-selector", CQuickPresetSelector),
    ORV_ROW("ui:simple-slider", CSimpleSlider),
    ORV_ROW("ui:ui-event-bridge", CStdEventBridge),
    ORV_ROW("ui:value-list-manual", CValueList),
    ORV_ROW("ui:window-drag", CWinDrag),
    ORV_END_ROW,
};

#undef ORV_ROW
#undef ORV_END_ROW

const CreatorTable* const kTables[kCreatorTableCount + 1] = {
    kTable1, kTable2, kTable3, kTable4, kTable5, kTable6, kTable7, kTable8, nullptr,
};

} // namespace

const CreatorTable* const* getCreatorTables() {
  return kTables;
}

} // namespace orv
