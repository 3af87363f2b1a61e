// Some hosts run their threads with the invalid-operation, division-by-zero and overflow faults
// unmasked, so that the first one raised traps and takes the host down with the plug-in. Every
// front end is driven here as a host drives it, through the whole table of settings and through
// values no host should send; first with the sticky flags cleared before and read after, then
// with the three faults unmasked, where one raised would end the test program.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/fpflags/flag_cases.h"
#include "tests/fpflags/fp_faults.h"
#include "tests/fpflags/front_ends.h"

namespace tw3::test {
namespace {

enum class Watch {
    flags,
    traps
};

// Host-sized blocks, an empty one (which still plans) and two odd ones.
constexpr uint32_t kBlocks[] = {512, 512, 512, 512, 0, 1, 777, 512, 512, 4096};

std::string currentSession;

// One session from opening to closing: its faults, or -1 when the front end refused the rate.
template <typename Steer>
int faultsOfSession(const FrontEnd& frontEnd, double sampleRate, Watch watch, Steer steer) {
    clearFaultFlags();
    int raised = 0;
    {
        const auto body = [&] {
            std::unique_ptr<Session> session = frontEnd.open(sampleRate);
            if (session == nullptr) return false;
            steer(*session);
            for (const uint32_t frames : kBlocks) session->render(frames);
            return true;
        };
        bool opened = false;
        if (watch == Watch::traps) {
            TrappingFaults trapping;
            if (!faultsTrap()) return -2;
            opened = body();
        } else {
            opened = body();
        }
        if (!opened) return -1;
        raised = raisedFaultFlags();
    }
    return raised;
}

// One front end under one way of watching; named for the test listing.
struct Param {
    std::size_t frontEnd;
    Watch watch;

    std::string name() const {
        return frontEnds()[frontEnd].name +
               (watch == Watch::flags ? "_FlagsStayClear" : "_NothingTraps");
    }
};

void PrintTo(const Param& param, std::ostream* out) { *out << param.name(); }

class FaultFree : public testing::TestWithParam<Param> {
protected:
    const FrontEnd& frontEnd() const { return frontEnds()[GetParam().frontEnd]; }
    Watch watch() const { return GetParam().watch; }

    // Runs one session and records what went wrong with it, named after `what`.
    template <typename Steer>
    void check(const std::string& what, double sampleRate, Steer steer, bool mayRefuse) {
        currentSession = frontEnd().name + " " + what;
        const int raised = faultsOfSession(frontEnd(), sampleRate, watch(), steer);
        if (raised == -2) {
            problems.push_back(what + ": the faults could not be unmasked");
        } else if (raised == -1 && !mayRefuse) {
            problems.push_back(what + ": the front end refused the sample rate");
        } else if (raised > 0) {
            problems.push_back(what + ": " + faultNames(raised));
        }
    }

    void SetUp() override { reportTrapsAs(&currentSession); }
    void TearDown() override {
        for (const std::string& problem : problems) ADD_FAILURE() << problem;
    }

    std::vector<std::string> problems;
};

TEST_P(FaultFree, EverySettingOfTheTable) {
    const std::vector<FlagCase> cases = flagCases();
    for (const FlagCase& c : cases) {
        check(
            c.name(), c.sampleRate, [&](Session& s) { sendSettings(s, frontEnd(), c.settings); },
            false);
    }
    EXPECT_EQ(cases.size(), 2u * 33u * 16u);
}

TEST_P(FaultFree, HostValuesOutsideTheRanges) {
    const ClockSettings fast{kTempoMax, kCountIndexMax, kTupleMax, true, kFlavorMin};
    for (const ParameterId id : kParameterIds) {
        for (const float value : frontEnd().outOfRangeValues) {
            check(
                std::string(declarationOf(id).name) + " = " + std::to_string(value), 44100.0,
                [&](Session& s) {
                    sendSettings(s, frontEnd(), fast);
                    s.setHostValue(id, value);
                },
                false);
        }
    }
    for (const double rate : frontEnd().outOfRangeRates) {
        check(
            "sample rate " + std::to_string(rate), rate,
            [&](Session& s) { sendSettings(s, frontEnd(), fast); }, true);
    }
}

std::vector<Param> params() {
    std::vector<Param> all;
    for (std::size_t i = 0; i < frontEnds().size(); ++i) {
        all.push_back({i, Watch::flags});
        all.push_back({i, Watch::traps});
    }
    return all;
}

std::string paramName(const testing::TestParamInfo<Param>& entry) { return entry.param.name(); }

INSTANTIATE_TEST_SUITE_P(FrontEnds, FaultFree, testing::ValuesIn(params()), paramName);

// The checks themselves must see a fault: a flag raised by 0 / 0, the masks really cleared while
// trapping and restored after, and (where death tests run) the trap itself.
TEST(FaultChecks, SeeARaisedFlagAndUnmaskTheFaults) {
    volatile double zero = 0.0;
    clearFaultFlags();
    volatile double quotient = zero / zero;
    (void)quotient;
    EXPECT_EQ(faultNames(raisedFaultFlags()), "invalid operation");
    clearFaultFlags();
    EXPECT_EQ(raisedFaultFlags(), 0);
    EXPECT_FALSE(faultsTrap());
    {
        TrappingFaults trapping;
        EXPECT_TRUE(faultsTrap());
    }
    EXPECT_FALSE(faultsTrap());
}

#if GTEST_HAS_DEATH_TEST
TEST(FaultChecks, AFaultTrapsWhileUnmasked) {
    const std::string what = "the deliberate 0 / 0";
    EXPECT_DEATH(
        {
            reportTrapsAs(&what);
            TrappingFaults trapping;
            volatile double zero = 0.0;
            volatile double quotient = zero / zero;
            (void)quotient;
        },
        "floating-point trap in the deliberate 0 / 0");
}
#endif

}  // namespace
}  // namespace tw3::test
