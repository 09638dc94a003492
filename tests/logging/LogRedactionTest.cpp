#include <logging/LogRedaction.h>

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct RedactionCase
{
    const char *name;
    const char *text;
    const char *logged;
};

void PrintTo(const RedactionCase &c, std::ostream *os)
{
    *os << c.name;
}

class LogRedactionTable : public ::testing::TestWithParam<RedactionCase>
{
};

TEST_P(LogRedactionTable, WithholdsTheSecretsAndKeepsTheRest)
{
    const RedactionCase &c = GetParam();
    EXPECT_EQ(LogRedaction::redacted(QString::fromUtf8(c.text)), QString::fromUtf8(c.logged));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LogRedactionTable,
    ::testing::Values(
        RedactionCase{"UserAndPasswordOfANestedAddress",
                      "fenrik-studio://open?url=https://user:password@host.example/m.stl&name=m",
                      "fenrik-studio://open?url=https://***@host.example/m.stl&name=m"},
        RedactionCase{"UserNameAlone", "https://alice@host.example/x",
                      "https://***@host.example/x"},
        RedactionCase{"EncodedNestedAddress",
                      "fenrik-studio://open?url=https%3A%2F%2Fuser%3Apassword%40host.example"
                      "%2Fm.stl&name=m.stl",
                      "fenrik-studio://open?url=https%3A%2F%2F***%40host.example%2Fm.stl"
                      "&name=m.stl"},
        // An encoded '@' or '/' belongs to the password, not to the address.
        RedactionCase{"PasswordWithEncodedDelimiters", "https://user:p%40ss%2Fw@host.example/",
                      "https://***@host.example/"},
        RedactionCase{"TwiceEncodedAddress",
                      "a://b?u=x%3Fv%3Dhttps%253A%252F%252Fu%253Ap%2540h%252F",
                      "a://b?u=x%3Fv%3Dhttps%253A%252F%252F***%2540h%252F"},
        RedactionCase{"LiteralToken", "fenrik-studio://bridge/start?token=S3cret&requestId=1",
                      "fenrik-studio://bridge/start?token=***&requestId=1"},
        RedactionCase{"PercentEncodedKey",
                      "fenrik-studio://bridge/start?tok%65n=S3cret&requestId=1",
                      "fenrik-studio://bridge/start?tok%65n=***&requestId=1"},
        RedactionCase{"UpperCaseKey", "x://y?TOKEN=UpperT0k&requestId=1",
                      "x://y?TOKEN=***&requestId=1"},
        RedactionCase{"NestedToken",
                      "fenrik-studio://open?url=https%3A%2F%2Fh.example%2Ff%3Ftoken%3DNestedT0k"
                      "%26x%3D1&name=f.stl",
                      "fenrik-studio://open?url=https%3A%2F%2Fh.example%2Ff%3Ftoken%3D***"
                      "%26x%3D1&name=f.stl"},
        RedactionCase{"NestedEncodedKey",
                      "fenrik-studio://open?url=https%3A%2F%2Fh.example%2Ff%3Ftok%2565n%3DN2"
                      "%26x%3D1&name=f.stl",
                      "fenrik-studio://open?url=https%3A%2F%2Fh.example%2Ff%3Ftok%2565n%3D***"
                      "%26x%3D1&name=f.stl"},
        // An encoded '&' is part of the value.
        RedactionCase{"ValueWithEncodedSeparator", "x://y?code=a%26b&state=s",
                      "x://y?code=***&state=s"},
        RedactionCase{"EveryTokenKind",
                      "x://y#access_token=A1&id_token=I1&refresh_token=R1&code=C1&state=s",
                      "x://y#access_token=***&id_token=***&refresh_token=***&code=***&state=s"},
        RedactionCase{"KeyAtTheStart", "code=C1&x=1", "code=***&x=1"},
        RedactionCase{"OtherItemsStay",
                      "https://login.example/authorize?response_type=code&code_challenge=abc"
                      "&state=s&redirect_uri=http%3A%2F%2F127.0.0.1%3A3000%2Fcallback",
                      "https://login.example/authorize?response_type=code&code_challenge=abc"
                      "&state=s&redirect_uri=http%3A%2F%2F127.0.0.1%3A3000%2Fcallback"},
        RedactionCase{"AtSignOutsideTheAuthority", "https://h.example/a@b?name=c@d",
                      "https://h.example/a@b?name=c@d"},
        RedactionCase{"PlainPath", "/home/user/job one.fks", "/home/user/job one.fks"},
        RedactionCase{"MailAddress", "write to a@b.example", "write to a@b.example"},
        RedactionCase{"Empty", "", ""},
        // Spellings of an address that parsers accept besides "scheme://".
        RedactionCase{"NoScheme", "url=//user:PASS@h.example/x&name=m",
                      "url=//***@h.example/x&name=m"},
        RedactionCase{"NoSlashes", "https:user:PASS@h.example/x", "https:***@h.example/x"},
        RedactionCase{"Backslashes", "https:\\\\user:PASS@h.example\\x",
                      "https:\\\\***@h.example\\x"},
        RedactionCase{"OneSlash", "HTTP:/user:PASS@h.example/x", "HTTP:/***@h.example/x"},
        RedactionCase{"NestedNoSlashes", "fenrik-studio://open?url=https%3Auser%3APASS%40h.example",
                      "fenrik-studio://open?url=https%3A***%40h.example"},
        RedactionCase{"PasswordWithEquals", "https://user:pa=ss@h.example/",
                      "https://***@h.example/"},
        RedactionCase{"PortIsNoUserInfo", "https:h.example:8443/x@y", "https:h.example:8443/x@y"},
        RedactionCase{"DoubleSlashInAPath", "/home/a//b:c@d", "/home/a//b:c@d"}),
    [](const ::testing::TestParamInfo<RedactionCase> &param) {
        return std::string(param.param.name);
    });

class AddressForLogTable : public ::testing::TestWithParam<RedactionCase>
{
};

TEST_P(AddressForLogTable, KeepsNoUserInfoAndNoQueryValue)
{
    const RedactionCase &c = GetParam();
    EXPECT_EQ(LogRedaction::addressForLog(QString::fromUtf8(c.text)), QString::fromUtf8(c.logged));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressForLogTable,
    ::testing::Values(
        RedactionCase{"ConfirmedDownload",
                      "https://files.example/m.stl?token=T0k3n&code=C0de&name=m.stl",
                      "https://files.example/m.stl?token=***&code=***&name=***"},
        RedactionCase{"ItemWithoutValue", "https://h.example/?flag&&x=", "https://h.example/?***&x=***"},
        RedactionCase{"Fragment", "https://h.example/cb#access_token=A1&state=s",
                      "https://h.example/cb#***"},
        RedactionCase{"QueryAndFragment", "https://h.example/?a=1#b", "https://h.example/?a=***#***"},
        RedactionCase{"SlashesAndUserInfo", "http://user:PASS@h.example/x?y=1",
                      "http://***@h.example/x?y=***"},
        RedactionCase{"NoScheme", "//user:PASS@h.example/x", "//***@h.example/x"},
        RedactionCase{"NoSlashes", "https:user:PASS@h.example/x", "https:***@h.example/x"},
        RedactionCase{"Backslashes", "https:\\\\user:PASS@h.example\\x",
                      "https:\\\\***@h.example\\x"},
        RedactionCase{"PlainAddress", "https://h.example/a@b/m.stl", "https://h.example/a@b/m.stl"},
        RedactionCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<RedactionCase> &param) {
        return std::string(param.param.name);
    });

class WifiPasswordTable : public ::testing::TestWithParam<RedactionCase>
{
};

TEST_P(WifiPasswordTable, MasksOnlyTheJoinCommandsPassword)
{
    const RedactionCase &c = GetParam();
    EXPECT_EQ(LogRedaction::withWifiPasswordMasked(QString::fromUtf8(c.text)),
              QString::fromUtf8(c.logged));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WifiPasswordTable,
    ::testing::Values(
        RedactionCase{"JoinCommand", "wlan home s3cret -e", "wlan home *** -e"},
        // Console escaping: a space travels as 0x01, "!" as 0x04.
        RedactionCase{"EscapedArguments", "wlan my\x01net pa\x01ss\x04 -e", "wlan my\x01net *** -e"},
        RedactionCase{"EchoInsideAReply", "> wlan home s3cret -e\nconnected\n",
                      "> wlan home *** -e\nconnected\n"},
        RedactionCase{"EmptyPassword", "wlan home  -e", "wlan home  -e"},
        RedactionCase{"Scan", "wlan -e", "wlan -e"},
        RedactionCase{"Status", "wlan status -e", "wlan status -e"},
        RedactionCase{"Disconnect", "wlan -d disconnect", "wlan -d disconnect"},
        RedactionCase{"OtherCommand", "mv /sd/a /sd/b -e", "mv /sd/a /sd/b -e"}),
    [](const ::testing::TestParamInfo<RedactionCase> &param) {
        return std::string(param.param.name);
    });

} // namespace
