/*
 * Checks two ways of turning text into IPv4 addresses: resolveIpv4, which gives a list of dotted
 * strings or nothing, and inetAddr, which gives one 32-bit number in network byte order or
 * InvalidAddress.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "platform/HostResolver.h"

using namespace korvale;

namespace {

using platform::HostResolver;

TEST(HostResolver, resolvesDottedAddressesToThemselves)
{
    for (const char* address : {"127.0.0.1", "10.20.30.40", "192.168.1.10"}) {
        const auto resolved = HostResolver::resolveIpv4(address);
        ASSERT_TRUE(resolved) << address;
        EXPECT_EQ(*resolved, std::vector<std::string>{address});
    }
}

TEST(HostResolver, resolvesLocalhostToLoopbackOnce)
{
    const auto resolved = HostResolver::resolveIpv4("localhost");
    ASSERT_TRUE(resolved);
    ASSERT_FALSE(resolved->empty());
    // A prefix test: rfind from position 0 can only match at the start.
    EXPECT_EQ(resolved->front().rfind("127.", 0), 0u) << resolved->front();
    for (std::size_t i = 0; i < resolved->size(); ++i) {
        for (std::size_t j = i + 1; j < resolved->size(); ++j)
            EXPECT_NE((*resolved)[i], (*resolved)[j]);
    }
}

TEST(HostResolver, unresolvableNamesGiveNothing)
{
    // ".invalid" is reserved: no resolver answers for it.
    for (std::string_view name :
         {std::string_view("no-such-host.invalid"), std::string_view(""), std::string_view("127.0.0.1\0evil", 14)}) {
        // The third name is 14 bytes long with a NUL after 127.0.0.1. Read as a C string it would
        // end there and resolve, so the whole length has to count.
        EXPECT_FALSE(HostResolver::resolveIpv4(name)) << name;
    }
}

TEST(HostResolver, inetAddrReadsEveryInetAddrFormAndRejectsTheRest)
{
    struct Case {
        const char* text;
        std::uint32_t hostOrder;
    };
    // clang-format off
    const Case cases[] = {
        {"127.0.0.1", 0x7F000001u},
        {"192.168.1.10", 0xC0A8010Au},
        {"0x7f.1", 0x7F000001u}, // hexadecimal parts, short forms
        {"127.1", 0x7F000001u},
        {"010.0.0.1", 0x08000001u}, // a leading 0 means octal
        {"255.255.255.254", 0xFFFFFFFEu},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(HostResolver::inetAddr(c.text), htonl(c.hostOrder)) << c.text;

    for (const char* invalid : {"255.255.255.255", "256.0.0.1", "1.2.3.4.5", "localhost", "", "1.2.3.x"})
        EXPECT_EQ(HostResolver::inetAddr(invalid), HostResolver::InvalidAddress) << invalid;
}

} // namespace
