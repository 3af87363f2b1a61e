#pragma once

// Names parameterised cases after their table entry's `name`, the same in every build.
#include <gtest/gtest.h>

#include <string>

namespace tw3::lv2test {

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& entry) const {
        return entry.param.name;
    }
};

}  // namespace tw3::lv2test
