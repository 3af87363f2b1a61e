#pragma once

// Parameterised cases print as their names in failure messages, as they are named in the test
// list, never as the bytes of the case. The cases of each test file live in its unnamed
// namespace; this puts the printer there, where GoogleTest's lookup finds it.
#include <ostream>
#include <string>

#include "test_support/case_name.h"

namespace {

// A case with a name of its own: its caseNameOf(), or its `name` member.
template <typename Case>
requires(
    requires(const Case& c) { caseNameOf(c); } ||
    requires(const Case& c) { c.name; }) void PrintTo(const Case& c, std::ostream* os) {
    *os << tw3::test::nameOfCase(c);
}

}  // namespace
