// The bundle as a Mac host would find it: layout, Info.plist registration, one exported entry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <string>

#include "au/registration.h"
#include "au_host/host.h"

namespace {

// The type, subtype and manufacturer are compared with the constants the unit itself is built
// from, so the plist and the code cannot name different components. The literals beside them pin
// the value in case both change together.
TEST(Bundle, InfoPlistRegistersTheEffectWithTheUnitsCodes) {
    const BundleRegistration& r = Registration();
    EXPECT_EQ(r.packageType, "BNDL");
    EXPECT_EQ(r.type, "aufx");
    EXPECT_EQ(r.type, kComponentTypeCode);
    EXPECT_EQ(r.subtype, kComponentSubtypeCode);
    EXPECT_EQ(r.manufacturer, kComponentManufacturerCode);
    EXPECT_EQ(r.name, kComponentName);
    EXPECT_EQ(r.version, 65536u);
    EXPECT_FALSE(r.factoryFunction.empty());
    bool upper = false;
    // The cast keeps the argument in range: isupper is undefined for a negative char.
    for (char c : r.manufacturer) upper = upper || std::isupper(static_cast<unsigned char>(c));
    EXPECT_TRUE(upper) << "hosts want an upper-case letter in the manufacturer code";
    EXPECT_NE(r.manufacturer, "appl");
}

TEST(Bundle, BinaryLiesWhereTheInfoPlistSaysAndOpens) {
    const std::string binary = BundleDirectory() + "/Contents/MacOS/" + Registration().executable;
    struct stat status {};
    EXPECT_TRUE(stat(binary.c_str(), &status) == 0 && S_ISREG(status.st_mode)) << binary;
    EXPECT_EQ(Registration().executable, "Tockwhirl3");
    // A null entry ends the test here, since HostedUnit sends its requests through that entry.
    ASSERT_NE(BundleEntry(), nullptr);
    HostedUnit unit;
    EXPECT_TRUE(unit.Opened());
}

}  // namespace
