#pragma once

// The library's classes by tag, for the library's own tests: they run
// without the product (only Tests/Products registers the product's creator
// tables). A library class that gets a tag gets one row in kTestCreatorRows
// below, in any order.

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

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
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CSharedAttribute.h"
#include "Core/CTimerQueued.h"
#include "Core/CreatorTable.h"
#include "UI/CColorSwatch.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CGlobalSettings.h"
#include "UI/CIntervalTimer.h"
#include "UI/CStdEventBridge.h"
#include "UI/CStyle.h"
#include "UI/CUpdateTimer.h"
#include "UI/CUpdateTimerGroup.h"
#include "UI/CValueList.h"
#include "UI/CView.h"
#include "UI/CVizExchange.h"
#include "UI/Controls/CCaption.h"
#include "UI/Controls/CColorFill.h"
#include "UI/Controls/CColorPicker.h"
#include "UI/Controls/CGradientBase.h"
#include "UI/Controls/CKnobLabels.h"
#include "UI/Controls/CPicture.h"
#include "UI/Controls/CLastCheckDate.h"
#include "UI/Controls/CMouseMoveNotifier.h"
#include "UI/Controls/CPluginInfoList.h"
#include "UI/Controls/CReadOut.h"
#include "UI/CLevelMeterListener.h"
#include "UI/Controls/CLevelMeter.h"
#include "UI/Controls/CRuler.h"
#include "UI/Controls/CRulerArea.h"
#include "UI/Controls/CScrollerBar.h"
#include "UI/Controls/CSelectorFPS.h"
#include "UI/Controls/CSelectorScale.h"
#include "UI/Controls/CSimpleSlider.h"
#include "UI/Controls/CSpotlightBase.h"
#include "UI/Controls/CStatusLineController.h"
#include "UI/Controls/CWinDrag.h"
#include "UI/Controls/CWinErrorMessage.h"
#include "UI/CTextView.h"
#include "UI/CViewColorSlot.h"
#include "UI/CViewCommand.h"
#include "UI/CViewState.h"
#include "UI/CPresetManager.h"
#include "UI/CWindowCloser.h"
#include "UI/CWindowSharedData.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Controls/CFrame.h"

namespace orv::test {

#define ORV_TEST_ROW(tag, Class) CreatorTable{tag, &Class::create, &Class::registerEvents}

// One row per tag, any order.
inline const CreatorTable kTestCreatorRows[] = {
    ORV_TEST_ROW("audio:audio-env", CAudioEnv),
    ORV_TEST_ROW("audio:cctable", CAudioCCTable),
    ORV_TEST_ROW("audio:cvt-enum", CAudioParamConverterEnum),
    ORV_TEST_ROW("audio:cvt-freq", CAudioParamConverterFreq),
    ORV_TEST_ROW("audio:cvt-gain", CAudioParamConverterGain),
    ORV_TEST_ROW("audio:cvt-percent", CAudioParamConverterPercent),
    ORV_TEST_ROW("audio:cvt-real", CAudioParamConverterReal),
    ORV_TEST_ROW("audio:cvt-text", CAudioParamConverterText),
    ORV_TEST_ROW("audio:cvt-time", CAudioParamConverterTime),
    ORV_TEST_ROW("audio:ext-param", CAudioExtParam),
    ORV_TEST_ROW("audio:ext-param-list", CAudioExtParamList),
    ORV_TEST_ROW("audio:interface-base", CAudioInterfaceBase),
    ORV_TEST_ROW("audio:interface-client", CAudioInterfaceClient),
    ORV_TEST_ROW("audio:modBypass", CModBypassDef),
    ORV_TEST_ROW("audio:modChannelPan", CModChannelPanDef),
    ORV_TEST_ROW("audio:modDualMono", CModDualMonoDef),
    ORV_TEST_ROW("audio:modFeedbackReader", CModFeedbackReaderDef),
    ORV_TEST_ROW("audio:modFeedbackWriter", CModFeedbackWriterDef),
    ORV_TEST_ROW("audio:modForceMono", CModForceMonoDef),
    ORV_TEST_ROW("audio:modGain", CModGainDef),
    ORV_TEST_ROW("audio:modInterpDelay", CModInterpDelayDef),
    ORV_TEST_ROW("audio:modMeter", CModMeterDef),
    ORV_TEST_ROW("audio:modMultiModeFilter", CModMultiModeFilterDef),
    ORV_TEST_ROW("audio:modNode", CModNodeDef),
    ORV_TEST_ROW("audio:modNodeStatic", CModNodeDef),
    ORV_TEST_ROW("audio:modOsc", CModOscDef),
    ORV_TEST_ROW("audio:modOutput", CModOutputDef),
    ORV_TEST_ROW("audio:modTremolo", CModTremoloDef),
    ORV_TEST_ROW("audio:param", CAudioParamDef),
    ORV_TEST_ROW("audio:param-alloc", CAudioParamAllocDef),
    ORV_TEST_ROW("audio:param-collector", CAudioParamCollector),
    ORV_TEST_ROW("audio:param-filter-bpm", CAudioParamFilterBPMDef),
    ORV_TEST_ROW("audio:param-filter-bypass-group-solo", CAudioParamFilterBypassGroupSoloDef),
    ORV_TEST_ROW("audio:param-filter-copy", CAudioParamFilterCopyDef),
    ORV_TEST_ROW("audio:param-filter-mult", CAudioParamFilterMultDef),
    ORV_TEST_ROW("audio:param-registry", CAudioParamRegistry),
    ORV_TEST_ROW("audio:param-remap", CAudioParamRemapDef),
    ORV_TEST_ROW("audio:param-shared-storage", CAudioParamSharedStorage),
    ORV_TEST_ROW("audio:process-bypass-state", CAudioProcessBypassStateDef),
    ORV_TEST_ROW("audio:process-def", CAudioProcessDef),
    ORV_TEST_ROW("audio:process-link", CAudioProcessLinkDef),
    ORV_TEST_ROW("audio:viz-collector", CAudioVizCollector),
    ORV_TEST_ROW("core:attr-doubler", CAttrDoubler),
    ORV_TEST_ROW("core:object", CObject),
    ORV_TEST_ROW("core:shared-attribute", CSharedAttribute),
    ORV_TEST_ROW("core:timer", CTimerQueued),
    ORV_TEST_ROW("other:param-interface-base-connector-uni", CParamInterfaceBaseConnectorUni),
    ORV_TEST_ROW("other:param-interface-client-connector-uni", CParamInterfaceClientConnectorUni),
    ORV_TEST_ROW("font", CFontObject),
    ORV_TEST_ROW("imageset", CImageSetObject),
    ORV_TEST_ROW("ui:color-swatch", CColorSwatch),
    ORV_TEST_ROW("ui:dynamic-color", CDynamicColor),
    ORV_TEST_ROW("ui:dynamic-palette", CDynamicPalette),
    ORV_TEST_ROW("ui:global-settings", CGlobalSettings),
    ORV_TEST_ROW("ui:style", CStyle),
    ORV_TEST_ROW("ui:ui-event-bridge", CStdEventBridge),
    ORV_TEST_ROW("ui:value-list-manual", CValueList),
    ORV_TEST_ROW("ui:multichange-display-item", CView),
    ORV_TEST_ROW("ui:view", CView),
    ORV_TEST_ROW("ui:viz-exchange", CVizExchange),
    ORV_TEST_ROW("ui:caption", CCaption),
    ORV_TEST_ROW("ui:color-fill", CColorFill),
    ORV_TEST_ROW("ui:color-picker", CColorPicker),
    ORV_TEST_ROW("ui:gradient-base", CGradientBase),
    ORV_TEST_ROW("ui:picture", CPicture),
    ORV_TEST_ROW("ui:knob-labels", CKnobLabels),
    ORV_TEST_ROW("ui:last-check-date", CLastCheckDate),
    ORV_TEST_ROW("ui:mouse-move-notifier", CMouseMoveNotifier),
    ORV_TEST_ROW("ui:plugin-infolist", CPluginInfoList),
    ORV_TEST_ROW("ui:readout", CReadOut),
    ORV_TEST_ROW("ui:level-meter", CLevelMeter),
    ORV_TEST_ROW("ui:level-meter-listener", CLevelMeterListener),
    ORV_TEST_ROW("ui:ruler", CRuler),
    ORV_TEST_ROW("ui:ruler-area", CRulerArea),
    ORV_TEST_ROW("ui:scroller-bar", CScrollerBar),
    ORV_TEST_ROW("ui:selector-fps", CSelectorFPS),
    ORV_TEST_ROW("ui:selector-scale", CSelectorScale),
    ORV_TEST_ROW("ui:simple-slider", CSimpleSlider),
    ORV_TEST_ROW("ui:spotlight-base", CSpotlightBase),
    ORV_TEST_ROW("ui:status-line-controller", CStatusLineController),
    ORV_TEST_ROW("ui:win-error-message", CWinErrorMessage),
    ORV_TEST_ROW("ui:window-drag", CWinDrag),
    ORV_TEST_ROW("ui:preset-manager", CPresetManager),
    ORV_TEST_ROW("ui:textview", CTextView),
    ORV_TEST_ROW("ui:view-color-slot", CViewColorSlot),
    ORV_TEST_ROW("ui:view-command", CViewCommand),
    ORV_TEST_ROW("ui:view-state", CViewState),
    ORV_TEST_ROW("ui:frame-base", CFrame),
    ORV_TEST_ROW("ui:shadow", CFrame),
    ORV_TEST_ROW("ui:interval-timer", CIntervalTimer),
    ORV_TEST_ROW("ui:update-timer", CUpdateTimer),
    ORV_TEST_ROW("ui:update-timer-group", CUpdateTimerGroup),
    ORV_TEST_ROW("ui:window-shared-data", CWindowSharedData),
    ORV_TEST_ROW("ui:window-closer", CWindowCloser),
};

#undef ORV_TEST_ROW

// kTestCreatorRows as one table, ending in the null row.
inline const CreatorTable* testCreatorTable() {
  static const std::vector<CreatorTable> table = [] {
    std::vector<CreatorTable> rows(std::begin(kTestCreatorRows), std::end(kTestCreatorRows));
    rows.push_back(CreatorTable{nullptr, nullptr, nullptr});
    return rows;
  }();
  return table.data();
}

// Registers the test creator table into the (cleared) registry.
inline ::testing::AssertionResult registerTestCreators() {
  if (CError* err = CObject::registerCreators(testCreatorTable())) {
    logAndRelease(err);
    return ::testing::AssertionFailure() << "the test creator table";
  }
  return ::testing::AssertionSuccess();
}

} // namespace orv::test
