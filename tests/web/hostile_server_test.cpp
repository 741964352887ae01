// http_request against servers that misbehave, and inputs that must not act behind the
// caller's back. Every server is started by the test on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <tuple>

#include "tests/support/http_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tinyproxy.h"
#include "tests/web/request_outputs.h"
#include "text/codec.h"
#include "web/http_request.h"
#include "web/request_address.h"

namespace qinghe {
namespace {

using namespace qinghe::test;
using Clock = std::chrono::steady_clock;

const Text kNoResponse = from_utf8("712 服务器未响应!");

ScriptedServer::Handler answer(std::string bytes) {
    return [bytes](const ReceivedRequest&) { return Script{send(bytes)}; };
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(HostileServer, InterimOrRedirectThenNothingIsNoResponse) {
    const int refused_port = free_port();
    struct Case {
        const char* what;
        Script next_hop;
    };
    const Case cases[] = {
        {"100 Continue, then silence", {}},
        {"a redirect, then silence", {pause(3000)}},
        {"a redirect, then a closed connection", {close_now()}},
        {"a redirect to a port that refuses", {}},
    };
    for (const Case& c : cases) {
        const bool interim = &c == &cases[0];
        const bool refused = &c == &cases[3];
        ScriptedServer server([&](const ReceivedRequest& r) {
            if (interim) return Script{send("HTTP/1.1 100 Continue\r\n\r\n"), pause(3000)};
            if (r.target == "/next") return c.next_hop;
            const std::string to = refused ? "http://127.0.0.1:" + std::to_string(refused_port) + "/" : "/next";
            return Script{send(response("302 Found", "moved", "Location: " + to + "\r\nSet-Cookie: hop=1\r\n"))};
        });
        RequestOutputs out;
        EXPECT_EQ(http_request(out.wire({.url = server.url("/start"), .timeout_seconds = 1})), "") << c.what;
        EXPECT_EQ(out.status, kNoResponse) << c.what;
        EXPECT_TRUE(out.untouched()) << c.what;
    }
}

TEST(HostileServer, SlowHeaderBytesAreProgress) {
    ScriptedServer server([](const ReceivedRequest&) {
        Script script{send("HTTP/1.1 200 OK\r\nX-Slow: ")};
        for (int i = 0; i < 6; ++i) script.insert(script.end(), {send("a"), pause(300)});
        script.push_back(send("\r\nContent-Length: 2\r\n\r\nok"));
        return script;
    });
    RequestOutputs out;
    EXPECT_EQ(http_request(out.wire({.url = server.url(), .timeout_seconds = 1})), "ok");
    EXPECT_EQ(out.status, "200 OK");
}

TEST(HostileServer, StalledUploadFailsInSending) {
    ScriptedServer server([](const ReceivedRequest&) { return Script{pause(4000)}; }, nullptr, false);
    RequestOutputs out;
    const auto start = Clock::now();
    http_request(out.wire({.url = server.url(),
                           .method = HttpMethod::Post,
                           .timeout_seconds = 1,
                           .post_bytes = ByteArray(32 << 20, 'u')}));
    EXPECT_EQ(out.status, from_utf8("711 发送请求失败!"));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3500));
}

TEST(HostileServer, RedirectsChangeTheMethodAsBrowsersDo) {
    struct Case {
        HttpMethod method;
        int status;
        const char* next_method;
        bool keeps_body;
    };
    using enum HttpMethod;
    const Case cases[] = {
        {Post, 301, "GET", false},   {Post, 302, "GET", false},     {Post, 303, "GET", false}, {Put, 302, "GET", false},
        {Put, 303, "GET", false},    {Head, 303, "HEAD", false},    {Post, 307, "POST", true}, {Put, 308, "PUT", true},
        {Delete, 303, "GET", false}, {Delete, 302, "DELETE", true}, {Get, 301, "GET", true},
    };
    for (const Case& c : cases) {
        ScriptedServer server([&c](const ReceivedRequest& r) {
            if (r.target == "/done") return Script{send(response("200 OK", "done"))};
            const std::string status = std::to_string(c.status) + " Moved";
            return Script{send(response(status, "", "Location: /done\r\n"))};
        });
        const std::string what = std::string(http_method::name(c.method)) + " answered by " + std::to_string(c.status);
        http_request({.url = server.url("/form"), .method = c.method, .post_text = "a=1"});
        const std::vector<ReceivedRequest> requests = server.requests();
        ASSERT_EQ(requests.size(), 2u) << what;
        EXPECT_EQ(requests[1].method, c.next_method) << what;
        EXPECT_EQ(requests[1].body, c.keeps_body ? "a=1" : "") << what;
        const bool post_type = c.method == HttpMethod::Post && c.keeps_body;
        EXPECT_EQ(requests[1].header("Content-Type"), post_type ? "application/x-www-form-urlencoded" : "") << what;
        EXPECT_EQ(requests[1].header("Content-Length"), c.keeps_body ? "3" : "") << what;
    }
}

TEST(HostileServer, RedirectTargetsResolveAgainstTheAddress) {
    ScriptedServer server([](const ReceivedRequest& r) {
        const size_t to = r.target.find("?to=");
        if (to == std::string::npos) return Script{send(response("200 OK", r.target))};
        const std::string location = r.target.substr(to + 4);
        return Script{send(response("302 Found", "", "Location: " + location + "\r\n"))};
    });
    const std::string authority = "//127.0.0.1:" + std::to_string(server.port());
    const std::pair<std::string, std::string> cases[] = {
        {"/next", "/next"},       {"next", "/from/next"},           {"?q=1", "/from/here?q=1"},
        {"/a%20b", "/a%20b"},     {authority + "/other", "/other"}, {"http:" + authority + "/abs", "/abs"},
        {"/sp ace", "/sp%20ace"},
    };
    for (const auto& [location, target] : cases) {
        EXPECT_EQ(http_request({.url = server.url("/from/here?to=" + location)}), target) << location;
    }
}

TEST(HostileServer, CredentialsOnlyFromTheArguments) {
    ScriptedServer server(answer(response("200 OK", "hello")));
    const std::string url = "http://someone:secret@127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_EQ(http_request({.url = url}), "hello");
    EXPECT_EQ(server.requests().at(0).header("Authorization"), "");
    http_request({.url = url, .user = "user", .password = "pass"});
    EXPECT_EQ(server.requests().at(1).header("Authorization"), "Basic dXNlcjpwYXNz");
}

// Credentials, the caller's cookies and an Authorization line of the caller's follow a
// redirect only while scheme, host and port stay the same: another port on the same
// host may be another user's server.
TEST(HostileServer, SecretsStayWithTheirOrigin) {
    ScriptedServer other(answer(response("200 OK", "other")));
    ScriptedServer origin([&other](const ReceivedRequest& r) {
        if (r.target == "/here") return Script{send(response("200 OK", "here"))};
        const std::string to = r.target == "/stay" ? "/here" : other.url("/there");
        return Script{send(response("302 Found", "", "Location: " + to + "\r\n"))};
    });
    RequestOutputs basic, bearer;
    basic.cookies = bearer.cookies = "session=secret";
    const HttpRequest requests[] = {
        basic.wire({.url = origin.url("/stay"), .user = "user", .password = "pass"}),
        bearer.wire({.url = origin.url("/stay"), .extra_headers = "Authorization: Bearer token"}),
    };
    for (HttpRequest request : requests) {
        const std::string what = request.user.empty() ? "Authorization line" : "user and password";
        EXPECT_EQ(http_request(request), "here") << what;
        const ReceivedRequest same = origin.requests().back();
        EXPECT_NE(same.header("Authorization"), "") << what;
        EXPECT_EQ(same.header("Cookie"), "session=secret") << what;

        request.url = origin.url("/leave");
        EXPECT_EQ(http_request(request), "other") << what;
        ASSERT_FALSE(other.requests().empty());
        EXPECT_EQ(other.requests().back().header("Authorization"), "") << what;
        EXPECT_EQ(other.requests().back().header("Cookie"), "") << what;
    }
}

TEST(HostileServer, OriginsCompareSchemeHostAndPort) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"http://h.example/a", "http://H.Example:80/b", true},  {"https://h.example/", "https://h.example:443/", true},
        {"http://h.example/", "http://h.example:8080/", false}, {"http://h.example:443/", "https://h.example/", false},
        {"http://h.example/", "http://g.example/", false},
    };
    for (const auto& [a, b, same] : cases) {
        RequestAddress first, second;
        ASSERT_TRUE(split_address(a, first) && split_address(b, second)) << a << " " << b;
        EXPECT_EQ(same_origin(first, second), same) << a << " " << b;
    }
}

TEST(HostileServer, NoProxyFromTheEnvironment) {
    ScriptedServer origin(answer(response("200 OK", "direct")));
    ScriptedServer proxy(answer(response("200 OK", "proxied")));
    const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());
    {
        ScopedVariable http_proxy("http_proxy", proxy_url), all_proxy("ALL_PROXY", proxy_url);
        EXPECT_EQ(http_request({.url = origin.url("/x")}), "direct") << "no proxy unless one is named";
    }
    ScopedVariable no_proxy("NO_PROXY", "127.0.0.1"), lower("no_proxy", "127.0.0.1");
    EXPECT_EQ(http_request({.url = origin.url("/x"), .proxy = "127.0.0.1:" + std::to_string(proxy.port())}), "proxied");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests().at(0).target, origin.url("/x"));
    EXPECT_EQ(origin.requests().size(), 1u);
}

TEST(HostileServer, RequestLinesAsTheCallerWroteThem) {
    ScriptedServer server(answer(response("200 OK", "ok")));
    RequestOutputs out;
    EXPECT_EQ(http_request(out.wire({.url = server.url("/a b?c d")})), "ok");
    EXPECT_EQ(out.status, "200 OK");
    EXPECT_EQ(server.requests().at(0).target, "/a%20b?c%20d");

    http_request({.url = server.url(), .extra_headers = "X-Empty:\r\nX-Blank:   \r\nX-Full: 1"});
    const std::string head = server.requests().at(1).head;
    EXPECT_NE(head.find("\r\nX-Empty:\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nX-Blank:"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nX-Full: 1\r\n"), std::string::npos) << head;

    EXPECT_EQ(http_request({.url = "http://127.0.0.1 :1/"}), "") << "no space in the host";
}

TEST(HostileServer, HeaderNamedLikeAStatusLine) {
    ScriptedServer server(
        answer("HTTP/1.1 200 OK\r\nHTTP/1.1 500 Broken: x\r\nSet-Cookie: a=1\r\nContent-Length: 2\r\n\r\nok"));
    RequestOutputs out;
    out.new_cookies.clear();
    EXPECT_EQ(http_request(out.wire({.url = server.url()})), "ok");
    EXPECT_EQ(out.status, "200 OK");
    EXPECT_EQ(out.new_cookies, "a=1");
    EXPECT_NE(out.headers.find("HTTP/1.1 500 Broken: x\r\n"), Text::npos);
}

TEST(HostileServer, HeadSendsItsBodyAndReadsNone) {
    // The answer announces a body that never comes, on a connection that stays open.
    ScriptedServer server([](const ReceivedRequest&) {
        return Script{send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"), pause(3000)};
    });
    RequestOutputs out;
    const auto start = Clock::now();
    EXPECT_EQ(http_request(out.wire(
                  {.url = server.url(), .method = HttpMethod::Head, .post_text = "abc", .timeout_seconds = 2})),
              "");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(out.status, "200 OK");
    EXPECT_EQ(out.bytes, "");
    const ReceivedRequest request = server.requests().at(0);
    EXPECT_EQ(request.method, "HEAD");
    EXPECT_EQ(request.body, "abc");
}

TEST(HostileServer, ByteOrderMarkIsNoText) {
    const std::string page = "\xEF\xBB\xBF<meta charset=utf-8>热点";
    ScriptedServer server(answer(response("200 OK", page)));
    RequestOutputs out;
    EXPECT_EQ(http_request(out.wire({.url = server.url()})), from_utf8("<meta charset=utf-8>热点"));
    EXPECT_EQ(out.bytes, page) << "the raw bytes keep it";
}

TEST(HostileServer, LargeConvertedBodyArrivesWhole) {
    // Pieces of the conversion end inside characters; every character must survive.
    std::string page = "<meta charset=utf-8>";
    while (page.size() < (3u << 20)) page += "中文 abc 😀 ";
    ScriptedServer server(answer(response("200 OK", page)));
    int hook_calls = 0;
    RequestOutputs out;
    const Text text =
        http_request(out.wire({.url = server.url(), .process_messages = [&hook_calls] { ++hook_calls; }}));
    EXPECT_TRUE(text == from_utf8(page)) << "converted text differs";
    EXPECT_EQ(out.bytes.size(), page.size());
    EXPECT_GT(hook_calls, 3);
}

class TlsHostileServer : public testing::Test {
protected:
    TempFolder folder;
    TlsFiles files = make_self_signed_certificate(folder.path().string());
};

TEST_F(TlsHostileServer, RefusedDowngradeKeepsTheRedirectBody) {
    ScriptedServer plain(answer(response("200 OK", "plain")));
    ScriptedServer secure(answer(response("302 Found", "staying", "Location: " + plain.url() + "\r\n")), &files);
    RequestOutputs out;
    EXPECT_EQ(http_request(out.wire({.url = secure.url()})), "staying");
    EXPECT_EQ(out.status, "302 Found");
    EXPECT_EQ(out.bytes, "staying");
    EXPECT_EQ(out.location, plain.url());
    EXPECT_TRUE(plain.requests().empty());
}

TEST_F(TlsHostileServer, ProxyAskingForAPasswordAnswers407) {
    ScriptedServer server(answer(response("200 OK", "tunnelled")), &files);
    Tinyproxy proxy(folder.path().string(), "pu", "pp");
    RequestOutputs out;
    EXPECT_EQ(http_request(out.wire({.url = server.url(), .proxy = proxy.address()})), "");
    EXPECT_EQ(out.status.substr(0, 3), "407") << out.status;
    EXPECT_EQ(out.headers.substr(0, 13), "HTTP/1.0 407 ");
    EXPECT_EQ(http_request({.url = server.url(), .proxy = proxy.address(), .proxy_user = "pu", .proxy_password = "pp"}),
              "tunnelled");
}

}  // namespace
}  // namespace qinghe
