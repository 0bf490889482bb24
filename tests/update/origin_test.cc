#include "update/origin.h"

#include <gtest/gtest.h>

#include "core/error.h"

namespace varn {
namespace {

TEST(Origin, ReducesAnAddressToHostAndPort) {
  struct Row {
    const char* url;
    Origin expected;
  };
  const Row rows[] = {
      {"HTTPS://Example.COM/a?b", {"example.com", 443}},
      {"https://example.com:443/other/path?q=1", {"example.com", 443}},
      {"https://example.com:8443/", {"example.com", 8443}},
      {"https://example.com:0/", {"example.com", 443}},
      {"https://example.com:/x", {"example.com", 443}},
      {"https://example.com", {"example.com", 443}},
      {"https://example.com?x", {"example.com", 443}},
      {"https://example.com/#", {"example.com", 443}},
      {"https://@example.com/", {"example.com", 443}},
      {"https://:@example.com/", {"example.com", 443}},
      {"https://127.0.0.1:08443/", {"127.0.0.1", 8443}},
      {"https://[::1]:8443/", {"::1", 8443}},
  };
  for (const Row& row : rows) EXPECT_EQ(origin(row.url), row.expected) << row.url;
}

TEST(Origin, RebuildsTheRequestFromCheckedPartsOnly) {
  EXPECT_EQ(parse_update_url("HTTPS://@Example.com/a?b#").request_url,
            "https://example.com:443/a?b");
  EXPECT_EQ(parse_update_url("https://example.com:0?q").request_url, "https://example.com:443/?q");
  EXPECT_EQ(parse_update_url("https://[::1]:9/").request_url, "https://[::1]:9/");
}

TEST(Origin, RefusesWhatIsNotPlainHttps) {
  for (const char* url :
       {"http://example.com/", "ftp://example.com/", "https:example.com/", "https:///path",
        "https://user@example.com/", "https://:secret@example.com/", "https://u:p@example.com/",
        "https://example.com/#top", "//example.com/", "example.com", "",
        // What this parser does not take cleanly, or reads apart from libcurl.
        "https://exa mple.com/", "https://example.com/\n", "https://ex\xC3\xA4mple.com/",
        "https://example.com\\@evil.test/", "https://ex%61mple.com/", "https://[::1/",
        "https://[example]/", "https://[::1]x/"}) {
    try {
      origin(url);
      ADD_FAILURE() << url;
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), "Updates require an HTTPS URL without credentials or fragments.")
          << url;
    }
  }
}

TEST(Origin, APortOutsideTheRangeIsTheParsersOwnError) {
  for (const char* url :
       {"https://example.com:65536/", "https://example.com:x/", "https://example.com:-1/",
        "https://example.com:123456/", "https://example.com:8443:1/"}) {
    try {
      origin(url);
      ADD_FAILURE() << url;
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), kBadPort) << url;
    }
  }
  // The HTTPS rule is tested first.
  EXPECT_THROW(
      {
        try {
          origin("http://example.com:x/");
        } catch (const ValueError& e) {
          EXPECT_STREQ(e.what(), kHttpsRule);
          throw;
        }
      },
      ValueError);
}

}  // namespace
}  // namespace varn
