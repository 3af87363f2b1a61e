#include "tests/fpflags/front_ends.h"

namespace tw3::test {

const std::vector<FrontEnd>& frontEnds() {
    static const std::vector<FrontEnd> all = {
        vstFrontEnd(),
        vst3FrontEnd(),
#if defined(TW3_FPFLAGS_AU)
        auFrontEnd(),
#endif
#if defined(TW3_FPFLAGS_LV2)
        lv2FrontEnd(),
#endif
    };
    return all;
}

void sendSettings(Session& session, const FrontEnd& frontEnd, const ClockSettings& settings) {
    const double natural[kParameterCount] = {
        static_cast<double>(settings.tempo), static_cast<double>(settings.countIndex),
        settings.tuple, settings.triplet ? 1.0 : 0.0, settings.flavor};
    for (const ParameterId id : kParameterIds)
        session.setHostValue(id, frontEnd.hostValueFor(id, natural[indexOf(id)]));
}

}  // namespace tw3::test
