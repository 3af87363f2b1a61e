#pragma once

// Names parameterised cases after their table entry's `name`.
#include <gtest/gtest.h>

#include <string>

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& entry) const {
        return entry.param.name;
    }
};
