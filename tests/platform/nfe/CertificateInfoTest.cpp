#include "platform/nfe/CertificateInfo.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

TEST(CertificateInfoTest, SerialNumbersMatchInEveryFormPeopleWriteThem)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"008F1E2D", "8F1E2D", true},         // DER's leading zero byte
        {"8f 1e 2d", "8F1E2D", true},         // Windows' dialog
        {"8F:1E:2D", "8f1e2d", true},         // openssl -text
        {"0A0B", "A0B", true},
        {"8F1E2D", "8F1E2E", false},
        {"8F1E2D", "8F1E2D00", false},        // trailing zeros are digits
        {"", "", false},                      // nothing configured matches nothing
        {"XYZ", "XYZ", false},                // not a serial number
        {"8F1E2D;", "8F1E2D", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(CertificateInfo::sameSerialNumber(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.same);
    }
}

} // namespace
} // namespace pdv
