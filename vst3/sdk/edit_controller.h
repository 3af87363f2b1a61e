/*
 * Defines how a host lists parameters, converts between normalised values, plain values and texts,
 * and reads or sets them. getParameterInfo takes a position in the list; the ParamID it fills in
 * is the key for the other parameter calls. IComponentHandler runs the opposite way, from plug-in
 * to host. The place of each virtual method in the vtable is part of the contract, so their order
 * must not change.
 */
#pragma once

// The controller side: parameter descriptions, values and texts, and the host's handler for edits.

#include "audio_types.h"
#include "byte_stream.h"
#include "plugin_factory.h"

namespace Steinberg {

class IPlugView;  // an editor; this plug-in has none

namespace Vst {

struct ParameterInfo {
    enum ParameterFlags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };

    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // With stepCount 4 the five values lie at 0, 0.25, 0.5, 0.75 and 1.
    int32 stepCount;  // 0: continuous; 1: a switch; N: N + 1 values at step / N
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};

// The host's side of edits made in a plug-in's own editor.
class IComponentHandler : public FUnknown {
public:
    // One gesture is beginEdit, then performEdit for each new value, then endEdit, all with the
    // same id, so that the host can treat it as a single change.
    virtual tresult PLUGIN_API beginEdit(ParamID id) = 0;
    virtual tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult PLUGIN_API endEdit(ParamID id) = 0;
    virtual tresult PLUGIN_API restartComponent(int32 flags) = 0;

    static constexpr UidBytes iid = makeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

protected:
    ~IComponentHandler() = default;
};

class IEditController : public IPluginBase {
public:
    // Hands the component's state to a controller that is a separate object; Tockwhirl3 is both,
    // and ignores it.
    virtual tresult PLUGIN_API setComponentState(IBStream* state) = 0;
    virtual tresult PLUGIN_API setState(IBStream* state) = 0;
    virtual tresult PLUGIN_API getState(IBStream* state) = 0;
    virtual int32 PLUGIN_API getParameterCount() = 0;
    virtual tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string) = 0;
    // On text it cannot read, Tockwhirl3 returns kResultFalse and leaves valueNormalized as it
    // was.
    virtual tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string,
                                                     ParamValue& valueNormalized) = 0;
    virtual ParamValue PLUGIN_API normalizedParamToPlain(ParamID id,
                                                         ParamValue valueNormalized) = 0;
    virtual ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue PLUGIN_API getParamNormalized(ParamID id) = 0;
    virtual tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* PLUGIN_API createView(FIDString name) = 0;

    static constexpr UidBytes iid = makeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

protected:
    ~IEditController() = default;
};

static_assert(offsetof(ParameterInfo, title) == 4);
static_assert(offsetof(ParameterInfo, shortTitle) == 260);
static_assert(offsetof(ParameterInfo, units) == 516);
static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ParameterInfo, unitId) == 784);
static_assert(offsetof(ParameterInfo, flags) == 788);
static_assert(sizeof(ParameterInfo) == 792);
// The double sets the alignment, and some 32-bit ABIs align it to 4 inside a struct. Offsets and
// size hold either way, since 776 and 792 are multiples of 8.
static_assert(alignof(ParameterInfo) == layoutAt(8, 8, 4));

}  // namespace Vst
}  // namespace Steinberg
