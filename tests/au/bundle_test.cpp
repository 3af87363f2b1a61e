// The bundle as a Mac host would find it: layout, Info.plist registration, one exported entry.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "au/registration.h"
#include "au_host/host.h"

namespace {

TEST(Bundle, InfoPlistRegistersTheEffectWithTheUnitsCodes) {
    const BundleRegistration& r = Registration();
    EXPECT_EQ(r.packageType, "BNDL");
    // Checked against the literal as well as the constant, so that a changed constant cannot carry
    // the plist along unnoticed.
    EXPECT_EQ(r.type, "aufx");
    EXPECT_EQ(r.type, kComponentTypeCode);
    EXPECT_EQ(r.subtype, kComponentSubtypeCode);
    EXPECT_EQ(r.manufacturer, kComponentManufacturerCode);
    EXPECT_EQ(r.name, kComponentName);
    // 65536 is 0x00010000, version 1.0.0 with the major number in the upper 16 bits.
    EXPECT_EQ(r.version, 65536u);
    EXPECT_FALSE(r.factoryFunction.empty());
    bool upper = false;
    // std::isupper is undefined for negative values, hence the cast; one upper-case letter is
    // enough.
    for (char c : r.manufacturer) upper = upper || std::isupper(static_cast<unsigned char>(c));
    EXPECT_TRUE(upper) << "hosts want an upper-case letter in the manufacturer code";
    EXPECT_NE(r.manufacturer, "appl");
}

TEST(Bundle, BinaryLiesWhereTheInfoPlistSaysAndOpens) {
    const std::filesystem::path binary =
        std::filesystem::path(BundleDirectory()) / "Contents" / "MacOS" / Registration().executable;
    EXPECT_TRUE(std::filesystem::is_regular_file(binary)) << binary;
    EXPECT_EQ(Registration().executable, "Tockwhirl3");
    ASSERT_NE(BundleEntry(), nullptr);
    // The constructor throws when the open request fails, which GoogleTest reports as a failure of
    // this test.
    HostedUnit unit;
    EXPECT_TRUE(unit.Opened());
}

}  // namespace
